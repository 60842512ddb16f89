// A small writer of XML text: nested elements with attributes and text,
// indented by two blanks a level, every text and attribute value escaped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qtv {

// Text made safe for XML 1.0 in UTF-8: the five markup characters become
// entities, tab, line end and carriage return character references, the
// other control characters (which XML 1.0 cannot hold) are dropped, and a
// byte that does not start a valid UTF-8 sequence is read as Latin-1.
std::string xmlescape(std::string_view text);

using XmlAttrs = std::vector<std::pair<std::string, std::string>>;

class XmlWriter {
   public:
    // The XML declaration and a document type line, written as given.
    void prolog(std::string_view doctype);
    void open(std::string_view name, const XmlAttrs& attrs = {});
    void close();
    // An element holding only text.
    void leaf(std::string_view name, std::string_view text, const XmlAttrs& attrs = {});
    void leaf(std::string_view name, long value, const XmlAttrs& attrs = {});
    // An element without content.
    void empty(std::string_view name, const XmlAttrs& attrs = {});
    // The document; every element opened must have been closed.
    const std::string& text() const { return out_; }
    int depth() const { return static_cast<int>(stack_.size()); }

   private:
    void start(std::string_view name, const XmlAttrs& attrs);
    std::string out_;
    std::vector<std::string> stack_;
};

}  // namespace qtv
