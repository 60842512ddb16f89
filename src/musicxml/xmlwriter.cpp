/*
 * Builds an XML document as indented text in out_, while stack_ holds the names of the elements
 * still open. Its depth sets the indentation, two spaces per level, and close() takes the end
 * tag's name from it. Text and attribute values pass through xmlescape, which also turns stray
 * Latin-1 bytes into UTF-8; element names, attribute keys and the doctype go out as given. The
 * prolog has to be written before the first element.
 */
#include "xmlwriter.h"

#include <stdexcept>

namespace qtv {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], 0 when none does.
std::size_t utf8length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    // The length check comes first so that the reads of the following bytes stay inside text.
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if (n == 3 && c == 0xE0 && byte(i + 1) < 0xA0) return 0;
    if (n == 3 && c == 0xED && byte(i + 1) >= 0xA0) return 0;
    if (n == 4 && c == 0xF0 && byte(i + 1) < 0x90) return 0;
    if (n == 4 && c == 0xF4 && byte(i + 1) >= 0x90) return 0;
    return n;
}

}  // namespace

std::string xmlescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            case '\'': out += "&apos;"; continue;
            // Written as references because a parser would turn a literal tab or line break in an
            // attribute into a space.
            case '\t': out += "&#9;"; continue;
            case '\n': out += "&#10;"; continue;
            case '\r': out += "&#13;"; continue;
            default: break;
        }
        // XML 1.0 forbids the other controls below 0x20 even as references, so they are dropped,
        // and DEL with them.
        if (c < 0x20 || c == 0x7F) continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // UTF-8 is tried before Latin-1, so the bytes C3 A9 stay one character instead of becoming
        // two.
        if (std::size_t n = utf8length(text, i); n > 0) {
            out.append(text.substr(i, n));
            // The loop's own increment steps over the last byte.
            i += n - 1;
            continue;
        }
        if (c < 0xA0) continue;  // the C1 controls of Latin-1
        // A lone Latin-1 byte has the value of its code point, so two bytes encode it: E9 gives C3
        // A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

void XmlWriter::prolog(std::string_view doctype) {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
    out_.append(doctype);
    out_ += "\n";
}

// Leaves the tag unfinished; the caller adds ">" or "/>".
void XmlWriter::start(std::string_view name, const XmlAttrs& attrs) {
    out_.append(2 * stack_.size(), ' ');
    out_ += "<";
    out_.append(name);
    for (const auto& [key, value] : attrs) out_ += " " + key + "=\"" + xmlescape(value) + "\"";
}

void XmlWriter::open(std::string_view name, const XmlAttrs& attrs) {
    start(name, attrs);
    out_ += ">\n";
    // Pushed only after start(), so the tag itself is indented at its parent's level.
    stack_.emplace_back(name);
}

void XmlWriter::close() {
    if (stack_.empty()) throw std::logic_error("XML element closed that was never opened");
    std::string name = stack_.back();
    // Popped before indenting, so that the end tag lines up with its start tag.
    stack_.pop_back();
    out_.append(2 * stack_.size(), ' ');
    out_ += "</" + name + ">\n";
}

void XmlWriter::leaf(std::string_view name, std::string_view text, const XmlAttrs& attrs) {
    start(name, attrs);
    // No line break or indentation goes inside the element, as it would become part of the text.
    out_ += ">" + xmlescape(text) + "</";
    out_.append(name);
    out_ += ">\n";
}

void XmlWriter::leaf(std::string_view name, long value, const XmlAttrs& attrs) {
    leaf(name, std::to_string(value), attrs);
}

void XmlWriter::empty(std::string_view name, const XmlAttrs& attrs) {
    start(name, attrs);
    out_ += "/>\n";
}

}  // namespace qtv
