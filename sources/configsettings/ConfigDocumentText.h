#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A user's configuration file as the text it is, edited in place: the value of an
// element is replaced where it stands and new elements go before the root's end
// tag, and every other byte (the declaration, comments, the order and spacing of
// the elements, the spelling of the values not replaced) stays as it was.
class ConfigDocumentText
{
public:
    // One child element of the root, as a reader sees it: the element name (the
    // type), the "name" and "value" attributes (decoded, empty when missing).
    struct Element
    {
        std::string type;
        std::string name;
        std::string value;
    };

    // False, and nothing to edit, when the text is not a UTF-8 XML document whose
    // root is "config".
    bool Parse(const std::string& text);

    const std::vector<Element>& Elements() const { return m_elements; }

    // The element's "value" attribute becomes value (added when it had none).
    void SetValue(size_t element, const std::string& value);
    // A new element `<type name="name" value="value" />` on a line of its own at
    // the end of the root.
    void Append(const std::string& type, const std::string& name, const std::string& value);

    // The text with the edits made.
    std::string Text() const;

private:
    // Where an element's start tag holds its value: the bytes between the quotes,
    // or, without the attribute, the place before the tag's end to put one.
    struct ValueSpan
    {
        size_t begin = 0;
        size_t end = 0;
        bool present = false;
    };
    struct Replacement
    {
        size_t begin;
        size_t end;
        std::string text;
    };

    std::string m_text;
    std::vector<Element> m_elements;
    std::vector<ValueSpan> m_spans;
    std::vector<Replacement> m_replacements;
    // The elements to add, each a line with the indent of the file's last element.
    std::string m_appended;
    std::string m_indent = "\t";
    // The root's end: the start of its end tag's line (or of the end tag), or the
    // "/>" of a root written as an empty element.
    size_t m_rootEnd = 0;
    bool m_rootIsEmptyElement = false;
    std::string m_newline = "\n";
};
