// The XPath reader on libxml2: the single-node rule with its messages, entity substitution,
// document replacement, and the parser's safe defaults against hostile documents.
#include "Libxml2Adapter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

const char* const kUrl = "https://example.org/";
const char* const kFps = "/project_preferences/graphics/@fps";

// Both outcomes of one query are kept because an empty result alone is ambiguous: with no document
// loaded standard error stays silent, while a path without a match writes a line there.
struct Query {
    std::string result;
    std::string err;
};

// The capture covers this one call, so messages from an earlier load cannot leak into err.
// GoogleTest allows one stderr capture at a time: a caller must not have its own running.
Query query(Libxml2Adapter& adapter, const std::string& xpath) {
    testing::internal::CaptureStderr();
    Query q;
    q.result = adapter.getSingleNodeContentByXPath(xpath);
    q.err = testing::internal::GetCapturedStderr();
    return q;
}

// Returns what the adapter wrote to standard error, not a success flag. An empty string means the
// load raised no complaint, which the tests use as their check that a document was accepted.
std::string load(Libxml2Adapter& adapter, const std::string& xml) {
    testing::internal::CaptureStderr();
    adapter.setXmlDocument(xml, kUrl);
    return testing::internal::GetCapturedStderr();
}

TEST(Libxml2AdapterTest, QueryWithoutDocumentIsEmptyAndSilent) {
    Libxml2Adapter adapter;
    const Query q = query(adapter, kFps);
    EXPECT_EQ(q.result, "");
    EXPECT_EQ(q.err, "");
}

// One row of the single-node table: a document, an expression, and the expected content or
// complaint.
struct XPathCase {
    const char* name;
    std::string document;
    std::string xpath;
    std::string result;
    std::string errorLine; // the last line on standard error, or empty for none at all
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// struct's raw bytes.
void PrintTo(const XPathCase& c, std::ostream* os) { *os << c.name; }

class XPathTest : public ::testing::TestWithParam<XPathCase> {};

TEST_P(XPathTest, SingleNodeRule) {
    const XPathCase& c = GetParam();
    Libxml2Adapter adapter;
    // The document must load silently first, so that whatever is checked below comes from the
    // query alone.
    ASSERT_EQ(load(adapter, c.document), "");
    const Query q = query(adapter, c.xpath);
    EXPECT_EQ(q.result, c.result);
    if(c.errorLine.empty()) {
        EXPECT_EQ(q.err, "");
    } else {
        // Only the last line is compared: anything reported ahead of the adapter's own message
        // does not matter here.
        const auto lines = orvtest::splitLines(q.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.errorLine);
    }
}

// Each piece serves a row below: &amp; must come out as a plain ampersand, &#54; is the digit 6
// and makes the width 640, the CDATA section joins its neighbours to x<y>z, and the empty element
// is found but has no child to convert.
const std::string kPrefs =
    "<project_preferences>\n<graphics fps=\"25\" quality=\"a &amp; b\" width=\"&#54;40\"/>\n"
    "<name>x<![CDATA[<y>]]>z</name>\n<empty></empty>\n</project_preferences>\n";

// Exactly one node gives its content; none or several give an empty string and a message. A number
// such as count() returns is no node set and is reported like a path without a match, whereas a
// malformed expression or an unknown function has the evaluation message. A namespace node's
// content is its URI.
INSTANTIATE_TEST_SUITE_P(
    Table, XPathTest,
    ::testing::Values(
        XPathCase{"no node", "<project_preferences />", kFps, "",
                  std::string("No node found using XPath expression: ") + kFps},
        XPathCase{"one attribute", kPrefs, kFps, "25", ""},
        XPathCase{"entity substituted", kPrefs, "/project_preferences/graphics/@quality", "a & b", ""},
        XPathCase{"character reference substituted", kPrefs, "/project_preferences/graphics/@width", "640", ""},
        XPathCase{"element text with character data", kPrefs, "/project_preferences/name", "x<y>z", ""},
        XPathCase{"several nodes", "<p><g a=\"1\"/><g a=\"2\"/></p>", "/p/g/@a", "",
                  "More than node found using XPath expression: /p/g/@a"},
        XPathCase{"malformed expression", kPrefs, "/project_preferences/graphics/@", "",
                  "Error evaluating XPath expression: /project_preferences/graphics/@"},
        XPathCase{"unknown function", kPrefs, "nosuch(/a)", "", "Error evaluating XPath expression: nosuch(/a)"},
        XPathCase{"not a node set", kPrefs, "count(/project_preferences)", "",
                  "No node found using XPath expression: count(/project_preferences)"},
        XPathCase{"element without children", kPrefs, "/project_preferences/empty", "",
                  "Error converting XPath node content!"},
        XPathCase{"namespace node", "<p xmlns:q=\"urn:orv\"/>", "/p/namespace::q", "urn:orv", ""}),
    [](const ::testing::TestParamInfo<XPathCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "no node"
        // becomes no_node. Two row names must not become equal this way. The cast keeps a negative
        // char out of isalnum, where it would be undefined behaviour.
        std::string name;
        for(const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A failed parse changes nothing, checked from both starting states: with no document there is
// still none, and with one loaded its attribute can still be read.
TEST(Libxml2AdapterTest, MalformedDocumentKeepsTheEarlierOne) {
    Libxml2Adapter adapter;
    EXPECT_EQ(orvtest::splitLines(load(adapter, "<a><b></a>")).back(), "Document couldn't be parsed!");
    EXPECT_EQ(query(adapter, "/a").err, ""); // still no document: silent
    ASSERT_EQ(load(adapter, "<a v=\"1\"/>"), "");
    EXPECT_EQ(orvtest::splitLines(load(adapter, "not xml")).back(), "Document couldn't be parsed!");
    EXPECT_EQ(query(adapter, "/a/@v").result, "1");
}

// libxml2's own report comes as one line of ours before the adapter's, and a document that stays
// broken has it counted, not repeated; libxml2 itself writes nothing (no "parser error" lines).
TEST(Libxml2AdapterTest, LibxmlReportsComeThroughOurCountedLine) {
    Libxml2Adapter adapter;
    const std::string xmlError = "Libxml2Adapter::setXmlDocument() : XML error: ";
    // The first failure gives two lines, the parser's report and then the adapter's own. The next
    // two loads of the same text give only the second line, while their two reports are counted.
    const std::vector<std::string> first = orvtest::splitLines(load(adapter, "<a><b></a>"));
    ASSERT_EQ(first.size(), 2u) << ::testing::PrintToString(first);
    EXPECT_EQ(first[0].rfind(xmlError + "Opening and ending tag mismatch", 0), 0u) << first[0];
    EXPECT_EQ(first[1], "Document couldn't be parsed!");
    EXPECT_EQ(load(adapter, "<a><b></a>"), "Document couldn't be parsed!\n");
    EXPECT_EQ(load(adapter, "<a><b></a>"), "Document couldn't be parsed!\n");
    // A load that succeeds brings out the pending count, so this one is not silent: its single
    // line tells of the 2 repeats held back above.
    const std::vector<std::string> good = orvtest::splitLines(load(adapter, "<a/>"));
    ASSERT_EQ(good.size(), 1u) << ::testing::PrintToString(good);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(good[0].rfind(xmlError, 0), 0u);
    EXPECT_NE(good[0].find(" \u2026 repeated 2 times in the last "), std::string::npos) << good[0];
}

TEST(Libxml2AdapterTest, SecondDocumentReplacesTheFirst) {
    Libxml2Adapter adapter;
    ASSERT_EQ(load(adapter, "<a v=\"1\"/>"), "");
    ASSERT_EQ(load(adapter, "<b v=\"2\"/>"), "");
    EXPECT_EQ(query(adapter, "/b/@v").result, "2");
    // The old path now gives the message for a missing node, not silence: a document is present,
    // but it is the second one.
    const Query old = query(adapter, "/a/@v");
    EXPECT_EQ(old.result, "");
    EXPECT_EQ(old.err, "No node found using XPath expression: /a/@v\n");
}

TEST(Libxml2AdapterTest, WholeLengthIsParsed) {
    Libxml2Adapter adapter;
    // Everything after the root element counts: a second root makes the text not well-formed.
    EXPECT_NE(load(adapter, "<a v=\"1\"/><b/>").find("Document couldn't be parsed!"), std::string::npos);
    // The rejected text left no document behind, not even its first, complete root element.
    EXPECT_EQ(query(adapter, "/a/@v").result, "");
    // White space around the root is allowed as there is no XML declaration, which would have to
    // come first. With 3000 characters on either side, a length cut short before the element would
    // lose it. Only the failure message is looked for; other output is tolerated.
    ASSERT_EQ(load(adapter, std::string(3000, ' ') + "<a v=\"2\"/>" + std::string(3000, '\n')).find("couldn't"),
              std::string::npos);
    EXPECT_EQ(query(adapter, "/a/@v").result, "2");
}

TEST(Libxml2AdapterTest, ThreeArgumentFormParsesThenQueries) {
    Libxml2Adapter adapter;
    // Through the interface type the overload is looked up among the interface's own declarations,
    // not the adapter's.
    XMLProcessorInterface& processor = adapter;
    testing::internal::CaptureStderr();
    EXPECT_EQ(processor.getSingleNodeContentByXPath("<p><g fps=\"12\"/></p>", kUrl, "/p/g/@fps"), "12");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The document passed in that call stays loaded and serves later queries.
    EXPECT_EQ(query(adapter, "/p/g/@fps").result, "12");
}

// No external entity is loaded: the file it names is never read.
TEST(Libxml2AdapterTest, ExternalEntityReadsNoFile) {
    orvtest::ScratchDir dir;
    orvtest::writeFile(dir.file("secret.txt"), "TOPSECRET");
    Libxml2Adapter adapter;
    const std::string document =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE project_preferences [\n<!ENTITY xxe SYSTEM \"file://" +
        dir.file("secret.txt") +
        "\">\n]>\n<project_preferences><graphics fps=\"30\"><v>&xxe;</v>"
        "</graphics></project_preferences>\n";
    // The output is ignored: what counts is whether the document is usable and what the queries
    // reveal.
    load(adapter, document);
    const Query fps = query(adapter, kFps);
    // This shows that the document was accepted. Had it been rejected, the checks below would hold
    // without testing the entity.
    EXPECT_EQ(fps.result, "30");
    const Query v = query(adapter, "/project_preferences/graphics/v");
    // The content of v may be empty or not; the file's text just must not appear, neither in the
    // result nor in a message.
    EXPECT_EQ(v.result.find("TOPSECRET"), std::string::npos);
    EXPECT_EQ(v.err.find("TOPSECRET"), std::string::npos);
}

TEST(Libxml2AdapterTest, ExternalDtdIsNotLoaded) {
    orvtest::ScratchDir dir;
    // Were this DTD loaded, the attribute default would give fps a value.
    orvtest::writeFile(dir.file("prefs.dtd"), "<!ATTLIST graphics fps CDATA \"99\">\n");
    Libxml2Adapter adapter;
    load(adapter, "<?xml version=\"1.0\"?>\n<!DOCTYPE project_preferences SYSTEM \"file://" + dir.file("prefs.dtd") +
                      "\">\n<project_preferences><graphics/></project_preferences>\n");
    EXPECT_EQ(query(adapter, kFps).result, "");
}

TEST(Libxml2AdapterTest, EntityBombReturnsPromptlyAndKeepsTheEarlierDocument) {
    Libxml2Adapter adapter;
    ASSERT_EQ(load(adapter, "<project_preferences><graphics fps=\"30\"/></project_preferences>"), "");
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE project_preferences [\n<!ENTITY a0 \"lol\">\n";
    // Each entity is ten references to the one before, so a11 stands for 10^11 copies of "lol", 3
    // * 10^11 characters from a few hundred bytes of text. The internal subset is left open here
    // and closed with "]>" at each load.
    for(int i = 1; i < 12; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for(int j = 0; j < 10; ++j) bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">\n";
    }
    // The bomb is tried in an attribute value and in element content, as a parser may expand the
    // two at different points.
    for(const std::string& use :
        {std::string("<graphics fps=\"&a11;\"/>"), std::string("<graphics><v>&a11;</v></graphics>")}) {
        // The time covers the queries as well as the load, so an expansion put off until the
        // content is read would also count.
        const auto start = std::chrono::steady_clock::now();
        load(adapter, bomb + "]>\n<project_preferences>" + use + "</project_preferences>\n");
        const Query fps = query(adapter, kFps);
        const Query v = query(adapter, "/project_preferences/graphics/v");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 5.0) << use;
        // Neither bomb document could give 30: one has the entity as its fps, the other has no
        // fps. The value therefore comes from the first document.
        EXPECT_EQ(fps.result, "30") << use;
        // The first document has no v, so a long result could only be expanded entity text.
        EXPECT_LT(v.result.size(), 1000u) << use;
    }
}

} // namespace
