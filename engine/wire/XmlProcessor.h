// Parameter groups: the body of every signalling message that is not a raw
// record. A body is an ordered list of groups, each an ordered list of text
// items, addressed by position from 0. On the wire it is this XML document
// (LF line ends, one tab of indentation per level below the root):
//
//   <?xml version="1.0"?>
//   <kiv>
//   	<ct>1</ct>              number of groups
//   	<p0>                    group 0
//   		<ct>1</ct>          number of items of group 0
//   		<i0>goodbye!</i0>   item 0 of group 0
//   	</p0>
//   </kiv>
//
// The declaration names no encoding: item bytes are written and read
// unchanged whatever code page they are in. Numbers are items in decimal.
//
// A handler reads a body as: bodyLength not 0 and Parse() true, else log
// "<Handler>(), -> invalid xml format!"; then check the group and item
// counts it needs, else log "<Handler>(), -> invalid parameters!".
#pragma once

#include <ptlib.h>

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <vector>

typedef std::vector<PString> ParamGroup;   // the items of one group, in order
typedef std::vector<ParamGroup> ParamGroups; // the groups of one body, in order

// Keeps no state: any thread may build or parse at any time.
class CXmlProcessor
{
public:
    // The document text of `groups`; its bytes (without terminator) are the
    // message body, bodyLength being the string's length.
    static PString Build(const ParamGroups& groups);

    // Fills `groups` from a NUL-terminated body. True when the text is a
    // well-formed document with the root `kiv` and its `ct`. A group or item
    // that the counts announce but that is missing is skipped (the ones after
    // it move up a place); a count that is not a number reads as 0.
    static bool Parse(const char* text, ParamGroups& groups);

    // The two readers behind Parse. ParseCanonical reads only a document laid
    // out byte for byte as Build lays it out, items free of carriage returns,
    // of text made of blanks alone and of references other than those Build
    // writes (the five named ones and &#NN; of a control character), in one
    // pass without building a tree; for anything else it answers false with `groups` empty, and
    // ParseDocument, the general reader, decides. Where ParseCanonical reads a
    // document, ParseDocument reads it to the same groups.
    static bool ParseCanonical(const char* text, ParamGroups& groups);
    static bool ParseDocument(const char* text, ParamGroups& groups);

    // The pugixml writer behind Build: collects what the document save writes.
    class string_write : public pugi::xml_writer
    {
    public:
        void write(const void* data, size_t size) override;
        std::string result;
    };
};
