#pragma once
// XML documents in memory: load a text, find nodes by XPath, read and set attributes, take the
// whole text of a document, build one element by element with its declaration and serialise it.
// Texts are UTF-8 bytes. A node is a light handle into its document and is valid while the
// document lives; an empty handle (a node not found) answers every question with "missing".

#include <memory>
#include <string>

namespace pugi {
class xml_document;
struct xml_node_struct;
} // namespace pugi

namespace xml {

class Node
{
public:
    Node() = default;

    explicit operator bool() const { return m_node != nullptr; }
    std::string GetName() const;

    // False, and value untouched, when the node or the attribute is missing.
    bool GetAttribute(const char* name, std::string& value) const;
    bool HasAttribute(const char* name) const;
    // Sets (or adds at the end) the attribute; the serialiser escapes markup in the value.
    void SetAttribute(const char* name, const std::string& value);

    // A new last child element.
    Node AppendElement(const char* name);
    // The first node that the XPath expression selects from this node; empty when none or when
    // the expression is not one.
    Node SelectNode(const char* xpath) const;

private:
    friend class Document;
    explicit Node(pugi::xml_node_struct* node) : m_node(node) {}

    pugi::xml_node_struct* m_node = nullptr;
};

class Document
{
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Replaces the content with the parsed text. With preserveWhiteSpace, text nodes of blanks
    // and line breaks alone are kept; without, they are dropped. False, and the document empty,
    // when the text is not well-formed XML (the empty text included).
    bool Load(const std::string& text, bool preserveWhiteSpace);

    // The document node: the parent of the root element.
    Node GetNode() const;
    Node GetRoot() const;
    Node SelectNode(const char* xpath) const { return GetNode().SelectNode(xpath); }

    // All the document's text, concatenated in document order, white space as it stands.
    std::string GetText() const;

    // Building: the declaration <?xml version=".." encoding=".."?> first, then the root.
    void AddDeclaration(const std::string& version, const std::string& encoding);
    Node AppendElement(const char* name);

    // The document as one line of text, without indentation; the declaration only when added.
    std::string Save() const;

private:
    std::unique_ptr<pugi::xml_document> m_document;
};

} // namespace xml
