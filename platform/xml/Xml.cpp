#include "platform/xml/Xml.h"

#include <sstream>

#include <pugixml.hpp>

namespace xml {

namespace {

void CollectText(const pugi::xml_node& node, std::string& text)
{
    for (const pugi::xml_node& child : node.children())
    {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
        else if (child.type() == pugi::node_element)
            CollectText(child, text);
    }
}

} // namespace

std::string Node::GetName() const
{
    return pugi::xml_node(m_node).name();
}

bool Node::GetAttribute(const char* name, std::string& value) const
{
    const pugi::xml_attribute attribute = pugi::xml_node(m_node).attribute(name);
    if (!attribute)
        return false;
    value = attribute.value();
    return true;
}

bool Node::HasAttribute(const char* name) const
{
    return static_cast<bool>(pugi::xml_node(m_node).attribute(name));
}

void Node::SetAttribute(const char* name, const std::string& value)
{
    pugi::xml_node node(m_node);
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(value.c_str());
}

Node Node::AppendElement(const char* name)
{
    return Node(pugi::xml_node(m_node).append_child(name).internal_object());
}

Node Node::SelectNode(const char* xpath) const
{
    if (!m_node)
        return Node();
    try
    {
        return Node(pugi::xml_node(m_node).select_node(xpath).node().internal_object());
    }
    catch (const pugi::xpath_exception&)
    {
        return Node();
    }
}

Document::Document() : m_document(std::make_unique<pugi::xml_document>()) {}

Document::~Document() = default;

bool Document::Load(const std::string& text, bool preserveWhiteSpace)
{
    unsigned options = pugi::parse_default;
    if (preserveWhiteSpace)
        options |= pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result =
        m_document->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    // pugixml keeps what it parsed before an error; a document that is not one stays empty.
    if (!result || !m_document->document_element())
    {
        m_document->reset();
        return false;
    }
    return true;
}

Node Document::GetNode() const
{
    return Node(m_document->internal_object());
}

Node Document::GetRoot() const
{
    return Node(m_document->document_element().internal_object());
}

std::string Document::GetText() const
{
    std::string text;
    CollectText(*m_document, text);
    return text;
}

void Document::AddDeclaration(const std::string& version, const std::string& encoding)
{
    pugi::xml_node declaration = m_document->prepend_child(pugi::node_declaration);
    declaration.set_name("xml");
    declaration.append_attribute("version").set_value(version.c_str());
    declaration.append_attribute("encoding").set_value(encoding.c_str());
}

Node Document::AppendElement(const char* name)
{
    return Node(m_document->append_child(name).internal_object());
}

std::string Document::Save() const
{
    std::ostringstream out;
    m_document->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

} // namespace xml
