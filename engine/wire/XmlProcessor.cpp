#include "XmlProcessor.h"

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The most groups or items room is made for ahead of reading them.
constexpr uint32_t kMaxReserve = 64;

// A count element's text as a number: leading white space, an optional
// sign and the leading digits count; anything else, or a negative value,
// reads as 0. Large values saturate, as they only bound the positions read.
uint32_t ReadCount(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + uint64_t(*text - '0');
        if (value > UINT32_MAX)
            value = UINT32_MAX;
    }
    return negative ? 0 : uint32_t(value);
}

// The position n of an element named `prefix` followed by n in decimal, as
// the writer names them ("p0", "i12"); false for any other name and for
// positions not below `count`.
bool PositionOf(const char* name, char prefix, uint32_t count, uint32_t& position)
{
    if (name[0] != prefix || name[1] == 0)
        return false;
    const char* digits = name + 1;
    if (digits[0] == '0' && digits[1] != 0)
        return false;
    uint64_t value = 0;
    for (const char* d = digits; *d != 0; ++d) {
        if (*d < '0' || *d > '9')
            return false;
        value = value * 10 + uint64_t(*d - '0');
        if (value >= count)
            return false;
    }
    position = uint32_t(value);
    return true;
}

// The generic form of VisitByPosition, for documents laid out otherwise than
// the writer lays them out: every positional child is collected, ordered by
// position (the first of a name counts), then visited.
template <typename Visit>
bool VisitByPositionAnyOrder(const pugi::xml_node& parent, char prefix, Visit visit)
{
    pugi::xml_node countNode = parent.child("ct");
    if (!countNode)
        return false;
    const uint32_t count = ReadCount(countNode.child_value());
    std::vector<std::pair<uint32_t, pugi::xml_node>> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        uint32_t position = 0;
        if (child.type() == pugi::node_element && PositionOf(child.name(), prefix, count, position))
            found.push_back(std::make_pair(position, child));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const std::pair<uint32_t, pugi::xml_node>& a,
                        const std::pair<uint32_t, pugi::xml_node>& b) { return a.first < b.first; });
    for (size_t k = 0; k < found.size(); ++k)
        if (k == 0 || found[k].first != found[k - 1].first)
            visit(found[k].second);
    return true;
}

// Visits, in position order, the first child element named prefix + n for
// each n below the count held by the parent's first `ct` child; false, and
// nothing visited, when the parent has no `ct`. This is the same as looking
// each name up in turn, but bounded by the children present rather than by a
// count the sender chose. A document laid out as the writer lays it out (the
// count first, positions rising) is read in the one walk; on anything else
// `restart` undoes what was visited and the generic form takes over. `count`
// is the count read (0 until the count element has been met).
template <typename Visit, typename Restart>
bool VisitByPosition(const pugi::xml_node& parent, char prefix, Visit visit, Restart restart,
                     uint32_t& count)
{
    bool counted = false;
    count = 0;
    uint32_t next = 0;  // positions below this one were visited or are missing
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        if (!counted) {
            if (name[0] == 'c' && name[1] == 't' && name[2] == 0) {
                counted = true;
                count = ReadCount(child.child_value());
                restart();  // nothing visited yet: lets the caller size its list
                continue;
            }
            if (name[0] != prefix)
                continue;
        } else {
            uint32_t position = 0;
            if (!PositionOf(name, prefix, count, position))
                continue;
            if (position >= next) {
                visit(child);
                next = position + 1;
                continue;
            }
        }
        // A positional element before the count, or a position that is not
        // rising (a repeated name, or one that was missing so far).
        restart();
        return VisitByPositionAnyOrder(parent, prefix, visit);
    }
    return counted;
}

// prefix + position in decimal ("p0", "i12"), into `out` (room for 24 bytes).
const char* Numbered(char prefix, size_t position, char* out)
{
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = char('0' + position % 10);
        position /= 10;
    } while (position != 0);
    char* p = out;
    *p++ = prefix;
    while (n != 0)
        *p++ = digits[--n];
    *p = 0;
    return out;
}

} // namespace

void CXmlProcessor::string_write::write(const void* data, size_t size)
{
    result.append(static_cast<const char*>(data), size);
}

PString CXmlProcessor::Build(const ParamGroups& groups)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("kiv");
    root.append_child("ct").text().set(static_cast<unsigned long long>(groups.size()));
    char name[24];
    for (size_t k = 0; k < groups.size(); ++k) {
        const ParamGroup& group = groups[k];
        pugi::xml_node groupNode = root.append_child(Numbered('p', k, name));
        groupNode.append_child("ct").text().set(static_cast<unsigned long long>(group.size()));
        for (size_t j = 0; j < group.size(); ++j) {
            // Always a text child, so that an empty item is written as
            // <iN></iN> rather than as an empty-element tag.
            groupNode.append_child(Numbered('i', j, name))
                .append_child(pugi::node_pcdata)
                .set_value(group[j].GetPointer());
        }
    }

    string_write writer;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_auto);
    return PString(writer.result);
}

bool CXmlProcessor::Parse(const char* text, ParamGroups& groups)
{
    return ParseCanonical(text, groups) || ParseDocument(text, groups);
}

namespace {

// A cursor over the NUL-terminated text of a canonical document; every
// Expect stops at the first byte that differs, the terminator included.
struct CanonicalCursor
{
    const char* at;

    bool Expect(const char* literal)
    {
        const char* p = at;
        for (; *literal != 0; ++literal, ++p)
            if (*p != *literal)
                return false;
        at = p;
        return true;
    }

    // A number as Build writes it: decimal digits, no sign, no leading zero.
    bool Number(uint32_t& value)
    {
        const char* p = at;
        if (*p < '0' || *p > '9' || (*p == '0' && p[1] >= '0' && p[1] <= '9'))
            return false;
        uint64_t v = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            v = v * 10 + uint64_t(*p - '0');
            if (v > UINT32_MAX)
                return false;
        }
        value = uint32_t(v);
        at = p;
        return true;
    }

    // `<` + prefix + position + `>`, or with `</` when closing.
    bool Tag(bool closing, char prefix, uint32_t position)
    {
        char name[24];
        if (!Expect(closing ? "</" : "<") || !Expect(Numbered(prefix, position, name)))
            return false;
        return Expect(">");
    }

    // An item's text: the bytes up to the next `<`, with the references
    // the writer writes read back (&amp; &lt; &gt; &quot; &apos;, and &#NN;
    // for the control characters, such as the face code's &#07;). What a
    // general reader would change otherwise (other references, line-end
    // folding, blank-only text dropped) is left to it. `scratch` holds the
    // text when it had references; `begin` then points into it.
    bool Text(const char*& begin, size_t& length, std::string& scratch)
    {
        const char* p = at;
        bool blankOnly = true;
        bool references = false;
        for (; *p != '<'; ++p) {
            const char c = *p;
            if (c == 0 || c == '\r')
                return false;
            if (c == '&')
                references = true;
            if (c != ' ' && c != '\t' && c != '\n')
                blankOnly = false;
        }
        if (blankOnly && p != at)
            return false;
        if (references) {
            scratch.clear();
            for (const char* q = at; q != p;) {
                if (*q != '&') {
                    scratch += *q++;
                    continue;
                }
                char decoded = 0;
                const char* next = Reference(q, decoded);
                if (next == nullptr)
                    return false;
                scratch += decoded;
                q = next;
            }
            begin = scratch.data();
            length = scratch.size();
        }
        else {
            begin = at;
            length = size_t(p - at);
        }
        at = p;
        return true;
    }

    // The reference at `q` (its `&`): the byte it stands for, and where the
    // text goes on; null for a reference the writer does not write.
    static const char* Reference(const char* q, char& decoded)
    {
        static const struct { const char* name; char byte; } kNamed[] = {
            { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
        for (const auto& named : kNamed) {
            const size_t n = std::strlen(named.name);
            if (std::strncmp(q, named.name, n) == 0) {
                decoded = named.byte;
                return q + n;
            }
        }
        // &#NN;, two decimal digits, of 1 to 31 but 13 (the writer leaves a
        // carriage return as it is, and a general reader treats one apart
        // from other characters).
        if (q[1] != '#' || q[2] < '0' || q[2] > '3' || q[3] < '0' || q[3] > '9' || q[4] != ';')
            return nullptr;
        const int value = (q[2] - '0') * 10 + (q[3] - '0');
        if (value < 1 || value > 31 || value == 13)
            return nullptr;
        decoded = char(value);
        return q + 5;
    }
};

bool ReadCanonical(const char* text, ParamGroups& groups)
{
    CanonicalCursor in{text};
    uint32_t groupCount = 0;
    if (!in.Expect("<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>") || !in.Number(groupCount) || !in.Expect("</ct>\n"))
        return false;
    groups.reserve(std::min(groupCount, kMaxReserve));
    std::string scratch;
    for (uint32_t g = 0; g < groupCount; ++g) {
        uint32_t itemCount = 0;
        if (!in.Expect("\t") || !in.Tag(false, 'p', g) || !in.Expect("\n\t\t<ct>") || !in.Number(itemCount) ||
            !in.Expect("</ct>\n"))
            return false;
        groups.emplace_back();
        ParamGroup& group = groups.back();
        group.reserve(std::min(itemCount, kMaxReserve));
        for (uint32_t i = 0; i < itemCount; ++i) {
            const char* begin = nullptr;
            size_t length = 0;
            if (!in.Expect("\t\t") || !in.Tag(false, 'i', i) || !in.Text(begin, length, scratch) || !in.Tag(true, 'i', i) ||
                !in.Expect("\n"))
                return false;
            group.emplace_back(begin, PINDEX(length));
        }
        if (!in.Expect("\t") || !in.Tag(true, 'p', g) || !in.Expect("\n"))
            return false;
    }
    return in.Expect("</kiv>\n") && *in.at == 0;
}

} // namespace

bool CXmlProcessor::ParseCanonical(const char* text, ParamGroups& groups)
{
    groups.clear();
    if (text != nullptr && ReadCanonical(text, groups))
        return true;
    groups.clear();
    return false;
}

bool CXmlProcessor::ParseDocument(const char* text, ParamGroups& groups)
{
    groups.clear();
    if (text == nullptr)
        return false;

    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(text, std::strlen(text), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        return false;

    pugi::xml_node root = doc.child("kiv");
    if (!root)
        return false;
    // Each group and item goes straight into its place in the list, sized
    // once from the counts (within reason: the sender chose them).
    uint32_t groupCount = 0;
    return VisitByPosition(
        root, 'p',
        [&groups](const pugi::xml_node& groupNode) {
            groups.emplace_back();
            ParamGroup& group = groups.back();
            uint32_t itemCount = 0;
            const bool counted = VisitByPosition(
                groupNode, 'i', [&group](const pugi::xml_node& item) { group.emplace_back(item.child_value()); },
                [&group, &itemCount] {
                    group.clear();
                    group.reserve(std::min(itemCount, kMaxReserve));
                },
                itemCount);
            if (!counted)
                groups.pop_back();  // a group without its count is skipped
        },
        [&groups, &groupCount] {
            groups.clear();
            groups.reserve(std::min(groupCount, kMaxReserve));
        },
        groupCount);
}
