// Parameter-group bodies: the exact document the writer produces and how
// received documents read back into groups.
#include "XmlProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Groups of plain strings, for writing cases compactly.
ParamGroups Groups(const std::vector<std::vector<std::string>>& groups)
{
    ParamGroups result;
    for (const auto& group : groups) {
        ParamGroup items;
        for (const std::string& item : group)
            items.push_back(PString(item));
        result.push_back(items);
    }
    return result;
}

// Lengths are taken from GetLength, so each item keeps its exact bytes rather than stopping at a
// terminator.
std::vector<std::vector<std::string>> Plain(const ParamGroups& groups)
{
    std::vector<std::vector<std::string>> result;
    for (const ParamGroup& group : groups) {
        std::vector<std::string> items;
        for (const PString& item : group)
            items.push_back(std::string(item.GetPointer(), size_t(item.GetLength())));
        result.push_back(items);
    }
    return result;
}

std::string Text(const PString& s)
{
    return std::string(s.GetPointer(), size_t(s.GetLength()));
}

// ------------------------------------------------------------------ writing

TEST(XmlProcessorBuild, LogoutBodyIsExactly93Bytes)
{
    // The length adds up line by line: 22 for the declaration, 6 for <kiv>, 12 for the top count,
    // 6 for <p0>, 13 for the item count, 20 for the item, 7 for </p0> and 7 for </kiv>, giving 93.
    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<kiv>\n"
        "\t<ct>1</ct>\n"
        "\t<p0>\n"
        "\t\t<ct>1</ct>\n"
        "\t\t<i0>goodbye!</i0>\n"
        "\t</p0>\n"
        "</kiv>\n";
    // This checks the literal itself, so a mistyped expectation fails here rather than as a writer
    // mismatch.
    ASSERT_EQ(93u, expected.size());
    const PString body = CXmlProcessor::Build(Groups({ { "goodbye!" } }));
    EXPECT_EQ(93, body.GetLength());
    EXPECT_EQ(expected, Text(body));
}

// 22 + 6 + 12 + 7 = 47: with no groups only the declaration, root and a zero count are written.
TEST(XmlProcessorBuild, EmptyListIsExactly47Bytes)
{
    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<kiv>\n"
        "\t<ct>0</ct>\n"
        "</kiv>\n";
    ASSERT_EQ(47u, expected.size());
    EXPECT_EQ(expected, Text(CXmlProcessor::Build(ParamGroups())));
}

// An empty group still gets its tag with a count of 0. An empty item is written as an open and
// close pair, not as a self-closing tag. Numeric-looking items are written as plain text.
TEST(XmlProcessorBuild, GroupsItemsEmptyGroupsAndEmptyItems)
{
    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<kiv>\n"
        "\t<ct>3</ct>\n"
        "\t<p0>\n"
        "\t\t<ct>2</ct>\n"
        "\t\t<i0>4294967295</i0>\n"
        "\t\t<i1>-1</i1>\n"
        "\t</p0>\n"
        "\t<p1>\n"
        "\t\t<ct>0</ct>\n"
        "\t</p1>\n"
        "\t<p2>\n"
        "\t\t<ct>1</ct>\n"
        "\t\t<i0></i0>\n"
        "\t</p2>\n"
        "</kiv>\n";
    EXPECT_EQ(expected, Text(CXmlProcessor::Build(Groups({ { "4294967295", "-1" }, {}, { "" } }))));
}

// Eleven items take positions i0 to i10 and a count of 11, so two-digit numbers appear in both the
// tags and the count.
TEST(XmlProcessorBuild, TenItemsAreNumberedInDecimal)
{
    std::vector<std::string> items;
    std::string expected = "<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>1</ct>\n\t<p0>\n\t\t<ct>11</ct>\n";
    for (int i = 0; i <= 10; ++i) {
        items.push_back(std::string(1, char('a' + i)));
        expected += "\t\t<i" + std::to_string(i) + ">" + items.back() + "</i" + std::to_string(i) + ">\n";
    }
    expected += "\t</p0>\n</kiv>\n";
    EXPECT_EQ(expected, Text(CXmlProcessor::Build(Groups({ items }))));
}

// Only &, < and > are replaced. Quotes, apostrophes and bytes of 0x80 and above go through as they
// are, and byte 0x07 becomes the two-digit reference &#07;.
TEST(XmlProcessorBuild, ItemTextIsEscapedAndOtherBytesPassUnchanged)
{
    struct Case
    {
        const char* item;
        const char* written;
    };
    const Case cases[] = {
        { "a&b<c>d", "a&amp;b&lt;c&gt;d" },
        { "say \"hi\" it's", "say \"hi\" it's" },
        { "\xC4\xE3\xBA\xC3 \xE4\xBD\xA0", "\xC4\xE3\xBA\xC3 \xE4\xBD\xA0" }, // code-page bytes as they are
        { "\x07" "01 smile", "&#07;01 smile" },                             // the face mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string expected = std::string("<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>1</ct>\n\t<p0>\n"
                                                 "\t\t<ct>1</ct>\n\t\t<i0>") +
                                     c.written + "</i0>\n\t</p0>\n</kiv>\n";
        EXPECT_EQ(expected, Text(CXmlProcessor::Build(Groups({ { c.item } }))));
    }
}

// ------------------------------------------------------------------ reading

TEST(XmlProcessorParse, LogoutBodyReadsBack)
{
    ParamGroups groups;
    ASSERT_TRUE(CXmlProcessor::Parse("<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>1</ct>\n\t<p0>\n\t\t<ct>1</ct>\n"
                                     "\t\t<i0>goodbye!</i0>\n\t</p0>\n</kiv>\n",
                                     groups));
    EXPECT_EQ((std::vector<std::vector<std::string>>{ { "goodbye!" } }), Plain(groups));
}

TEST(XmlProcessorParse, AcceptedDocuments)
{
    struct Case
    {
        const char* name;
        const char* body;
        // Groups in position order; a missing position leaves no gap, so p0 and p2 read back as
        // two groups.
        std::vector<std::vector<std::string>> groups;
    };
    // Counts are read from their leading digits, so "1st" gives 1 and "2 items" gives 2. Text with
    // no leading digit reads as 0, and -1 reads as none. Only positions below the count are looked
    // up, by exact tag name, so p00 is not p0. A huge count reads only what is present.
    const Case cases[] = {
        { "no groups", "<?xml version=\"1.0\"?><kiv><ct>0</ct></kiv>", {} },
        { "no declaration, no layout", "<kiv><ct>1</ct><p0><ct>2</ct><i0>a</i0><i1>b</i1></p0></kiv>", { { "a", "b" } } },
        { "empty group in its place",
          "<kiv><ct>3</ct><p0><ct>1</ct><i0>a</i0></p0><p1><ct>0</ct></p1><p2><ct>1</ct><i0>c</i0></p2></kiv>",
          { { "a" }, {}, { "c" } } },
        { "missing group: later ones move up",
          "<kiv><ct>3</ct><p0><ct>1</ct><i0>a</i0></p0><p2><ct>1</ct><i0>c</i0></p2></kiv>", { { "a" }, { "c" } } },
        { "missing item: later ones move up",
          "<kiv><ct>1</ct><p0><ct>4</ct><i0>a</i0><i1>b</i1><i3>d</i3></p0></kiv>", { { "a", "b", "d" } } },
        { "group without ct is skipped",
          "<kiv><ct>2</ct><p0><i0>a</i0></p0><p1><ct>1</ct><i0>b</i0></p1></kiv>", { { "b" } } },
        { "empty-element item", "<kiv><ct>1</ct><p0><ct>2</ct><i0/><i1></i1></p0></kiv>", { { "", "" } } },
        { "entity references decoded",
          "<kiv><ct>1</ct><p0><ct>1</ct><i0>&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#07;</i0></p0></kiv>",
          { { "&<>\"'AB\x07" } } },
        { "CDATA item", "<kiv><ct>1</ct><p0><ct>1</ct><i0><![CDATA[<x>]]></i0></p0></kiv>", { { "<x>" } } },
        { "white-space-only text is dropped", "<kiv><ct>1</ct><p0><ct>2</ct><i0>  </i0><i1> x </i1></p0></kiv>",
          { { "", " x " } } },
        { "count that is not a number reads 0", "<kiv><ct>abc</ct><p0><ct>1</ct><i0>a</i0></p0></kiv>", {} },
        { "item count not a number: empty group", "<kiv><ct>1</ct><p0><ct>x</ct><i0>a</i0></p0></kiv>", { {} } },
        { "leading digits count", "<kiv><ct>1st</ct><p0><ct>2 items</ct><i0>a</i0><i1>b</i1><i2>c</i2></p0></kiv>",
          { { "a", "b" } } },
        { "negative count reads as none", "<kiv><ct>-1</ct><p0><ct>1</ct><i0>a</i0></p0></kiv>", {} },
        { "groups beyond the count are not read",
          "<kiv><ct>1</ct><p0><ct>1</ct><i0>a</i0></p0><p1><ct>1</ct><i0>b</i0></p1></kiv>", { { "a" } } },
        { "items beyond the count are not read", "<kiv><ct>1</ct><p0><ct>1</ct><i0>a</i0><i1>b</i1></p0></kiv>",
          { { "a" } } },
        { "elements found by name, not by place",
          "<kiv><p1><ct>1</ct><i0>b</i0></p1><x>1</x><p0><i1>y</i1><ct>2</ct><i0>x</i0></p0><ct>2</ct></kiv>",
          { { "x", "y" }, { "b" } } },
        { "the first element of a name counts",
          "<kiv><ct>1</ct><ct>5</ct><p0><ct>1</ct><i0>first</i0><i0>second</i0></p0>"
          "<p0><ct>1</ct><i0>other</i0></p0></kiv>",
          { { "first" } } },
        { "only the writer's names count", "<kiv><ct>2</ct><p00><ct>1</ct><i0>a</i0></p00><p01><ct>1</ct></p01>"
          "<p1><ct>2</ct><i01>a</i01><i1>b</i1></p1></kiv>",
          { { "b" } } },
        { "huge count bounded by what is present", "<kiv><ct>4294967295</ct><p0><ct>99999999999</ct><i0>a</i0></p0>"
          "<p4294967294><ct>1</ct><i0>z</i0></p4294967294></kiv>",
          { { "a" }, { "z" } } },
        { "groups and items in position order whatever the document order",
          "<kiv><ct>3</ct><p0><ct>3</ct><i0>a</i0><i2>c</i2><i1>b</i1></p0><p2><ct>1</ct><i0>z</i0></p2>"
          "<p1><ct>1</ct><i0>y</i0></p1></kiv>",
          { { "a", "b", "c" }, { "y" }, { "z" } } },
        { "a repeated name after later positions",
          "<kiv><ct>3</ct><p0><ct>1</ct><i0>a</i0></p0><p1><ct>1</ct><i0>b</i0></p1>"
          "<p0><ct>1</ct><i0>again</i0></p0><p2><ct>1</ct><i0>c</i0></p2></kiv>",
          { { "a" }, { "b" }, { "c" } } },
        { "first text child of an item", "<kiv><ct>1</ct><p0><ct>1</ct><i0>a<b>x</b>c</i0></p0></kiv>", { { "a" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a stale group shows that a successful Parse replaces the earlier contents
        // instead of appending to them.
        ParamGroups groups = Groups({ { "stale" } });
        ASSERT_TRUE(CXmlProcessor::Parse(c.body, groups));
        EXPECT_EQ(c.groups, Plain(groups));
    }
}

TEST(XmlProcessorParse, RefusedDocuments)
{
    struct Case
    {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        { "empty body", "" },
        { "white space only", " \n\t" },
        { "not XML", "goodbye!" },
        { "root is not kiv", "<?xml version=\"1.0\"?>\n<kvi>\n\t<ct>0</ct>\n</kvi>\n" },
        { "root lacks ct", "<kiv><p0><ct>1</ct><i0>a</i0></p0></kiv>" },
        { "ct only deeper down", "<kiv><x><ct>1</ct></x></kiv>" },
        { "unclosed element", "<kiv><ct>1</ct><p0><ct>1</ct><i0>a</i0></kiv>" },
        { "mismatched tags", "<kiv><ct>0</cx></kiv>" },
        { "cut short", "<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>1</ct>\n\t<p0>\n\t\t<ct>1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stale group is here to show that a failed Parse clears its output too.
        ParamGroups groups = Groups({ { "stale" } });
        EXPECT_FALSE(CXmlProcessor::Parse(c.body, groups));
        // After any refusal the output is empty, so a caller never sees half-read groups.
        EXPECT_TRUE(groups.empty());
    }
    ParamGroups groups;
    // A null body is refused without being read.
    EXPECT_FALSE(CXmlProcessor::Parse(nullptr, groups));
}

// The one-pass reader takes what the writer lays out and leaves everything
// else to the general reader; where it reads, both agree.
TEST(XmlProcessorParse, CanonicalReaderReadsWhatBuildWritesAsTheDocumentReaderDoes)
{
    // All 128 bytes from 0x80 to 0xFF, which the writer passes through unescaped.
    std::string highBytes;
    for (int b = 128; b < 256; ++b)
        highBytes += char(b);
    const std::vector<std::vector<std::vector<std::string>>> bodies = {
        {},
        { {} },
        { { "goodbye!" } },
        { { "", "a=b \"c\" 'd'", "tab\there", "line\nbreak", highBytes }, {}, { " x " } },
        // The references the writer writes: a chat line with face codes.
        { { "\x07" "01hi \x07" "12 a&b <c> \x01\x1f", "&", "\x07" } },
        { { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" } },
    };
    for (const auto& body : bodies) {
        const PString text = CXmlProcessor::Build(Groups(body));
        SCOPED_TRACE(Text(text));
        ParamGroups canonical = Groups({ { "stale" } });
        // The one-pass reader must accept everything the writer produced and return exactly the
        // groups that went in.
        ASSERT_TRUE(CXmlProcessor::ParseCanonical(text, canonical));
        ParamGroups document;
        ASSERT_TRUE(CXmlProcessor::ParseDocument(text, document));
        EXPECT_EQ(body, Plain(canonical));
        // Both readers must give the same groups on these bodies.
        EXPECT_EQ(Plain(document), Plain(canonical));
    }
    // Eleven groups: two-digit positions in the group tags too.
    std::vector<std::vector<std::string>> many(11, std::vector<std::string>{ "g" });
    ParamGroups parsed;
    // Eleven groups give tags p0 to p10, so the one-pass reader must handle two-digit group
    // positions.
    ASSERT_TRUE(CXmlProcessor::ParseCanonical(CXmlProcessor::Build(Groups(many)), parsed));
    EXPECT_EQ(many, Plain(parsed));
}

TEST(XmlProcessorParse, CanonicalReaderLeavesEverythingElseToTheDocumentReader)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<kiv>\n";
    const std::string oneGroup = "\t<p0>\n\t\t<ct>1</ct>\n\t\t<i0>a</i0>\n\t</p0>\n";
    // A carriage return, and items that are only white space, are changed or dropped by a general
    // reader, so the one-pass reader declines these bodies.
    const std::string items[] = {
        "x\ry", "  ", "\t\n", // what a reader folds or drops
    };
    std::vector<std::string> bodies;
    for (const std::string& item : items)
        bodies.push_back(Text(CXmlProcessor::Build(Groups({ { item } }))));
    // References the writer never writes.
    for (const char* reference : { "&#7;", "&#007;", "&#x07;", "&#13;", "&#32;", "&#00;", "&#200;",
                                   "&nbsp;", "&amp", "&#07", "&" }) {
        // Each reference differs from the exact &#07; form the writer uses: other digit counts,
        // hex, other code points, named entities or a missing semicolon.
        bodies.push_back(head + "\t<ct>1</ct>\n\t<p0>\n\t\t<ct>1</ct>\n\t\t<i0>a" + reference +
                         "b</i0>\n\t</p0>\n</kiv>\n");
    }
    // Bodies the writer would never lay out this way: other counts, trailing content, other line
    // ends, no layout, a mismatched tag, a count over 32 bits, and a cut-short or empty body.
    const std::string others[] = {
        head + "\t<ct>01</ct>\n" + oneGroup + "</kiv>\n",                  // count with a leading zero
        head + "\t<ct>2</ct>\n" + oneGroup + "</kiv>\n",                   // a group announced but missing
        head + "\t<ct>1</ct>\n" + oneGroup + "</kiv>\n<!-- -->",           // something after the root
        head + "\t<ct>1</ct>\n" + oneGroup + "</kiv>",                      // no final line end
        "<?xml version=\"1.0\"?>\r\n<kiv>\r\n\t<ct>0</ct>\r\n</kiv>\r\n",     // carriage returns
        "<kiv><ct>1</ct><p0><ct>1</ct><i0>a</i0></p0></kiv>",               // no layout
        head + "\t<ct>1</ct>\n\t<p0>\n\t\t<ct>1</ct>\n\t\t<i0>a</i1>\n\t</p0>\n</kiv>\n", // wrong closing tag
        head + "\t<ct>4294967296</ct>\n</kiv>\n",                            // count beyond 32 bits
        head + "\t<ct>1</ct>\n\t<p0>\n\t\t<ct>1</ct>\n\t\t<i0>a",             // cut short
        "",
    };
    bodies.insert(bodies.end(), std::begin(others), std::end(others));
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        ParamGroups canonical = Groups({ { "stale" } });
        // The one-pass reader refuses every one of these bodies and leaves its output empty.
        EXPECT_FALSE(CXmlProcessor::ParseCanonical(body.c_str(), canonical));
        EXPECT_TRUE(canonical.empty());
        ParamGroups parsed, document;
        // Parse must give the same result and groups as the general reader here, both where that
        // reader accepts the body and where it refuses it.
        EXPECT_EQ(CXmlProcessor::ParseDocument(body.c_str(), document), CXmlProcessor::Parse(body.c_str(), parsed));
        EXPECT_EQ(Plain(document), Plain(parsed));
    }
}

// ------------------------------------------------------------- round trips

TEST(XmlProcessorRoundTrip, EveryItemComesBackUnchanged)
{
    // Every byte from 0x80 to 0xFF in one item checks that none of them is changed between writing
    // and reading.
    std::string allHighBytes;
    for (int b = 128; b < 256; ++b)
        allHighBytes += char(b);
    const std::vector<std::vector<std::string>> groups = {
        { "\x07" "01\x07" "12hello \xC4\xE3\xBA\xC3", "Arial", "0", "-2147483648", "4294967295" },
        {},
        { "", "a&b<c>d \"e\" 'f'", "tab\there", "line\nbreak", allHighBytes },
        { "\xE4\xBC\x9A\xE8\xAE\xAE" }, // a UTF-8 server name
    };
    const PString body = CXmlProcessor::Build(Groups(groups));
    ParamGroups parsed;
    ASSERT_TRUE(CXmlProcessor::Parse(body, parsed));
    EXPECT_EQ(groups, Plain(parsed));
}

TEST(XmlProcessorRoundTrip, ControlCharactersSurvive)
{
    // Byte 0 is left out. Bytes 1 to 31 each sit between two letters so that the byte is in the
    // middle of the item.
    for (int c = 1; c < 32; ++c) {
        SCOPED_TRACE(c);
        const std::string item = std::string("x") + char(c) + "y";
        ParamGroups parsed;
        ASSERT_TRUE(CXmlProcessor::Parse(CXmlProcessor::Build(Groups({ { item } })), parsed));
        // A carriage return reads back as a line feed, as XML line-end
        // handling has it; everything else is unchanged.
        const std::string expected = c == '\r' ? "x\ny" : item;
        EXPECT_EQ((std::vector<std::vector<std::string>>{ { expected } }), Plain(parsed));
    }
}

// string_write appends each write to result using the given length, and a zero-length write adds
// nothing.
TEST(XmlProcessor, StringWriteCollectsEveryWrite)
{
    CXmlProcessor::string_write writer;
    writer.write("<kiv>", 5);
    // The length of 2 makes the NUL byte part of the write, so it must reach result.
    writer.write("\0x", 2);
    writer.write("", 0);
    // The std::string is built with an explicit length of 7 so the embedded NUL is part of the
    // comparison.
    EXPECT_EQ(std::string("<kiv>\0x", 7), writer.result);
}

} // namespace
