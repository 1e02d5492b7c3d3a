/*
 * Checks the XML wrapper in both directions: text loaded into a document and read through nodes,
 * and a document built element by element and saved as text. Every test makes its own documents,
 * so no state passes between them. The failure cases matter as much as the others: a rejected
 * text, a missing node or a malformed XPath must give an empty answer that callers can chain on.
 */
#include <gtest/gtest.h>

#include "platform/xml/Xml.h"

namespace {

TEST(Xml, LoadsWithOrWithoutBlankTextNodesAndGivesTheWholeText)
{
    const std::string text = "<response status=\"ok\">\n <a> id 1\n</a>\n <b>x<c>y</c></b><![CDATA[<z>]]></response>";
    xml::Document kept;
    ASSERT_TRUE(kept.Load(text, true));
    // The text nodes are joined in document order: "\n ", " id 1\n", "\n ", "x", "y" and the CDATA
    // content "<z>".
    EXPECT_EQ("\n  id 1\n\n xy<z>", kept.GetText());
    xml::Document dropped;
    ASSERT_TRUE(dropped.Load(text, false));
    // Only nodes that are entirely blank go; " id 1\n" keeps its own leading space and line break.
    EXPECT_EQ(" id 1\nxy<z>", dropped.GetText());
}

TEST(Xml, ATextThatIsNoDocumentLeavesItEmpty)
{
    for (const char* text : {"", "not xml", "<a><b></a>", "   "})
    {
        xml::Document document;
        EXPECT_FALSE(document.Load(text, false)) << text;
        EXPECT_FALSE(document.GetRoot()) << text;
        EXPECT_FALSE(document.SelectNode("//a")) << text;
        EXPECT_EQ("", document.GetText()) << text;
    }
}

TEST(Xml, SelectsNodesByXPathAndReadsAttributes)
{
    xml::Document document;
    ASSERT_TRUE(document.Load("<r><x/><appointment id=\"7\"><person id=\"\" name=\"A &amp; B\"/></appointment>"
                              "<appointment id=\"8\"/></r>",
                              false));
    EXPECT_FALSE(document.SelectNode("response"));
    EXPECT_EQ("r", document.SelectNode("r").GetName());
    const xml::Node appointment = document.SelectNode("//appointment");
    std::string value = "untouched";
    ASSERT_TRUE(appointment.GetAttribute("id", value));
    EXPECT_EQ("7", value);
    const xml::Node person = document.SelectNode("//appointment/person");
    ASSERT_TRUE(person.GetAttribute("name", value));
    EXPECT_EQ("A & B", value);
    ASSERT_TRUE(person.GetAttribute("id", value));
    EXPECT_EQ("", value);
    // A marker value, to show that a missing attribute leaves the output argument alone, unlike
    // the empty one above, which overwrites it.
    value = "untouched";
    EXPECT_FALSE(person.GetAttribute("code", value));
    EXPECT_EQ("untouched", value);
    // Missing nodes and expressions that are none answer "missing".
    EXPECT_FALSE(document.SelectNode("//service").GetAttribute("id", value));
    EXPECT_FALSE(document.SelectNode("//[").HasAttribute("id"));
    EXPECT_FALSE(xml::Node().SelectNode("a"));
}

TEST(Xml, BuildsADocumentWithItsDeclarationAndEscapedValues)
{
    xml::Document document;
    document.AddDeclaration("1.0", "utf-8");
    xml::Node root = document.AppendElement("business");
    root.SetAttribute("name", "Салон \"Л\" & <Ко>");
    // Setting the same name again must replace the value, so the saved element has one name
    // attribute.
    root.SetAttribute("name", "Салон \"Л\" & <Ко>");
    root.AppendElement("persons");
    root.AppendElement("schedules").AppendElement("schedule").SetAttribute("StartDate", "01.12.2026");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?><business name=\"Салон &quot;Л&quot; &amp; &lt;Ко>\">"
              "<persons/><schedules><schedule StartDate=\"01.12.2026\"/></schedules></business>",
              document.Save());

    xml::Document bare;
    bare.AppendElement("a");
    EXPECT_EQ("<a/>", bare.Save());
}

} // namespace
