// Header codec and parameter-group bodies of the servers' wire format.
#include "KivSimWire.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <map>

namespace kivsim {

namespace {

void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t GetU32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

// The element's text: its first character-data child ("" when none).
std::string TextOf(const pugi::xml_node& node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      return child.value();
  }
  return std::string();
}

// Whether 'name' is prefix + a position below 'count', the position
// written as NumberText writes it (no sign, no leading zero).
bool PositionOf(const char* name, char prefix, std::uint32_t count, std::uint32_t& position) {
  if (name[0] != prefix || name[1] == '\0' || (name[1] == '0' && name[2] != '\0')) return false;
  std::uint64_t value = 0;
  for (const char* d = name + 1; *d; ++d) {
    if (*d < '0' || *d > '9') return false;
    value = value * 10 + std::uint64_t(*d - '0');
    if (value >= count) return false;
  }
  position = static_cast<std::uint32_t>(value);
  return true;
}

// The first element of each name prefix + 0 .. prefix + (count - 1), by
// position: what looking each name up in turn finds, but bounded by the
// children present rather than by the count the sender wrote (a count of
// 4294967295 would otherwise take minutes of lookups).
std::map<std::uint32_t, pugi::xml_node> NumberedChildren(const pugi::xml_node& parent, char prefix,
                                                        std::uint32_t count) {
  std::map<std::uint32_t, pugi::xml_node> found;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    std::uint32_t position = 0;
    if (child.type() == pugi::node_element && PositionOf(child.name(), prefix, count, position))
      found.emplace(position, child);  // the first of a name counts
  }
  return found;
}

}  // namespace

void EncodeHeader(const Header& header, std::uint8_t out[kHeaderSize]) {
  PutU16(out, header.version);
  PutU32(out + 2, header.msgId);
  PutU32(out + 6, header.senderId);
  PutU32(out + 10, header.extraParam);
  PutU16(out + 14, header.bodyLength);
}

Header DecodeHeader(const std::uint8_t in[kHeaderSize]) {
  Header h;
  h.version = GetU16(in);
  h.msgId = GetU32(in + 2);
  h.senderId = GetU32(in + 6);
  h.extraParam = GetU32(in + 10);
  h.bodyLength = GetU16(in + 14);
  return h;
}

std::string EncodeMessage(std::uint32_t msgId, std::uint32_t senderId, std::uint32_t extraParam,
                          const std::string& body) {
  if (body.size() > kMaxBodyLength) return std::string();
  Header h;
  h.msgId = msgId;
  h.senderId = senderId;
  h.extraParam = extraParam;
  h.bodyLength = static_cast<std::uint16_t>(body.size());
  std::uint8_t head[kHeaderSize];
  EncodeHeader(h, head);
  std::string out(reinterpret_cast<const char*>(head), kHeaderSize);
  out += body;
  return out;
}

std::string BuildBody(const ParamGroups& groups) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("kiv");
  root.append_child("ct").text().set(NumberText(static_cast<std::uint32_t>(groups.size())).c_str());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    pugi::xml_node group = root.append_child(("p" + std::to_string(g)).c_str());
    group.append_child("ct").text().set(
        NumberText(static_cast<std::uint32_t>(groups[g].size())).c_str());
    for (std::size_t i = 0; i < groups[g].size(); ++i) {
      pugi::xml_node item = group.append_child(("i" + std::to_string(i)).c_str());
      // Always a text child, so that an empty item is written as a start
      // tag and an end tag, as the terminals write it.
      item.text().set(groups[g][i].c_str());
    }
  }
  StringWriter writer;
  doc.save(writer, "\t");
  return writer.text;
}

bool ParseBody(const std::string& body, ParamGroups& groups) {
  groups.clear();
  pugi::xml_document doc;
  // As a C string: the terminal's parser stops at the first NUL too.
  const std::size_t length = std::strlen(body.c_str());
  if (!doc.load_buffer(body.data(), length)) return false;
  pugi::xml_node root = doc.child("kiv");
  if (!root) return false;
  pugi::xml_node count = root.child("ct");
  if (!count) return false;
  for (const auto& g : NumberedChildren(root, 'p', ReadNumber(TextOf(count)))) {
    pugi::xml_node itemCount = g.second.child("ct");
    if (!itemCount) continue;
    Group out;
    for (const auto& i : NumberedChildren(g.second, 'i', ReadNumber(TextOf(itemCount))))
      out.push_back(TextOf(i.second));
    groups.push_back(std::move(out));
  }
  return true;
}

bool ParseNumber(const std::string& text, std::uint32_t& out) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + std::uint64_t(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

std::string NumberText(std::uint32_t value) { return std::to_string(value); }

std::string SignedText(std::int32_t value) { return std::to_string(value); }

std::uint32_t ReadNumber(const std::string& text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::uint64_t value = 0;
  bool any = false;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + std::uint64_t(text[pos] - '0');
    if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;  // saturate, never wrap silently
    any = true;
    ++pos;
  }
  if (!any) return 0;
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  return negative ? static_cast<std::uint32_t>(0u - v) : v;
}

}  // namespace kivsim
