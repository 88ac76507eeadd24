#include "XmlProcessor.h"

#include <cstdint>
#include <cstring>
#include <map>

namespace {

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

// The first child element of each name prefix + 0 .. prefix + (count - 1),
// by position. Equivalent to looking each name up in turn, but bounded by
// the children present rather than by a count the sender chose.
std::map<uint32_t, pugi::xml_node> ChildrenByPosition(const pugi::xml_node& parent, char prefix,
                                                      uint32_t count)
{
    std::map<uint32_t, pugi::xml_node> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        uint32_t position = 0;
        if (child.type() == pugi::node_element && PositionOf(child.name(), prefix, count, position))
            found.insert(std::make_pair(position, child)); // the first of a name counts
    }
    return found;
}

std::string Numbered(char prefix, size_t position)
{
    return std::string(1, prefix) + std::to_string(position);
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
    for (size_t k = 0; k < groups.size(); ++k) {
        const ParamGroup& group = groups[k];
        pugi::xml_node groupNode = root.append_child(Numbered('p', k).c_str());
        groupNode.append_child("ct").text().set(static_cast<unsigned long long>(group.size()));
        for (size_t j = 0; j < group.size(); ++j) {
            // Always a text child, so that an empty item is written as
            // <iN></iN> rather than as an empty-element tag.
            groupNode.append_child(Numbered('i', j).c_str())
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
    pugi::xml_node groupCount = root.child("ct");
    if (!groupCount)
        return false;

    const std::map<uint32_t, pugi::xml_node> groupNodes =
        ChildrenByPosition(root, 'p', ReadCount(groupCount.child_value()));
    for (const auto& g : groupNodes) {
        pugi::xml_node itemCount = g.second.child("ct");
        if (!itemCount)
            continue;
        ParamGroup group;
        const std::map<uint32_t, pugi::xml_node> itemNodes =
            ChildrenByPosition(g.second, 'i', ReadCount(itemCount.child_value()));
        for (const auto& i : itemNodes)
            group.push_back(PString(i.second.child_value()));
        groups.push_back(group);
    }
    return true;
}
