/*
 * Keeps one parsed XML document and answers XPath queries on it with the text of a single node.
 * setXmlDocument() has to succeed before a query can find anything; until then queries return an
 * empty string. The three-argument query does both steps in one call. Failures are written to
 * standard error and show in the result only as an empty string, which an empty node may give too.
 */
#include "Libxml2Adapter.h"

#include "XmlErrorCapture.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <climits>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

namespace {
// The string value of `node`, entity references in-line; "" (and the line) when it has none.
std::string nodeText(xmlDocPtr document, xmlNodePtr node) {
    // In-line substitution turns entity references back into their text.
    // A namespace node is no real node and has no children: its string value is its URI.
    xmlChar* text = node->type == XML_NAMESPACE_DECL ? xmlStrdup(reinterpret_cast<xmlNsPtr>(node)->href)
                                                     : xmlNodeListGetString(document, node->children, 1);
    std::string content;
    try {
        // A missing text takes the same path as a stream failure: one line on standard error and
        // an empty result.
        if(text == nullptr) throw std::ios_base::failure("no content");
        std::ostringstream stream;
        stream.exceptions(std::ios::failbit | std::ios::badbit);
        stream << reinterpret_cast<const char*>(text);
        content = stream.str();
    } catch(const std::ios_base::failure&) {
        std::cerr << "Error converting XPath node content!" << std::endl;
        content.clear();
    }
    // Both ways of getting the text return a fresh copy owned by this function, so it is freed
    // here, after the catch, on success and failure alike.
    if(text != nullptr) xmlFree(text);
    return content;
}
} // namespace

Libxml2Adapter::Libxml2Adapter() : m_xmlDocument(nullptr) {}

Libxml2Adapter::~Libxml2Adapter() {
    if(m_xmlDocument != nullptr) xmlFreeDoc(m_xmlDocument);
    xmlCleanupParser();
}

// Parses into a local pointer first and replaces the held document only on success. After a failed
// parse the earlier document stays, and later queries are answered from it.
void Libxml2Adapter::setXmlDocument(std::string xml, std::string url) {
    // Options 0: entities are not substituted, no DTD or external entity is loaded, no network.
    xmlDocPtr document = nullptr;
    {
        XmlErrorCapture errors;
        // xmlReadMemory takes its length as an int. Larger input is not parsed at all and ends in
        // the "couldn't be parsed" branch, as document stays null.
        if(xml.size() <= static_cast<std::size_t>(INT_MAX)) {
            document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), url.c_str(), nullptr, 0);
        }
        const std::string report = errors.first().empty() ? std::string() : "XML error: " + errors.first();
        // A parse without an error calls settle() instead of pass(), so the limiter hears of good
        // documents as well; either call may return lines to print.
        const std::vector<std::string> lines = report.empty() ? m_Complaints.settle() : m_Complaints.pass(report);
        for(const std::string& line : lines) std::cerr << "Libxml2Adapter::setXmlDocument() : " << line << std::endl;
    }
    if(document == nullptr) {
        std::cerr << "Document couldn't be parsed!" << std::endl;
        return;
    }
    if(m_xmlDocument != nullptr) xmlFreeDoc(m_xmlDocument);
    m_xmlDocument = document;
}

// Returns text only when exactly one node matches; none or several give a message and an empty
// string. The context, the expression copy and the result belong to this function, so each early
// return frees what exists by then.
std::string Libxml2Adapter::getSingleNodeContentByXPath(std::string xpath) {
    if(m_xmlDocument == nullptr) return std::string();

    xmlXPathContextPtr context = xmlXPathNewContext(m_xmlDocument);
    if(context == nullptr) {
        std::cerr << "Error getting XPath context!" << std::endl;
        return std::string();
    }
    xmlChar* expression = xmlCharStrdup(xpath.c_str());
    if(expression == nullptr) {
        std::cerr << "Error preparing XPath expression: " << xpath << std::endl;
        xmlXPathFreeContext(context);
        return std::string();
    }
    xmlXPathObjectPtr result = xmlXPathEvalExpression(expression, context);
    if(result == nullptr) {
        std::cerr << "Error evaluating XPath expression: " << xpath << std::endl;
        xmlFree(expression);
        xmlXPathFreeContext(context);
        return std::string();
    }

    std::string content;
    int nodeCount = 0;
    // An expression that yields a number, string or boolean, such as count(//a), leaves the count
    // at 0 and is reported as no node found. An empty node set may have a null nodesetval.
    if(result->type == XPATH_NODESET && result->nodesetval != nullptr) nodeCount = result->nodesetval->nodeNr;
    if(nodeCount == 0) {
        std::cerr << "No node found using XPath expression: " << xpath << std::endl;
    } else if(nodeCount > 1) {
        std::cerr << "More than node found using XPath expression: " << xpath << std::endl;
    } else {
        // The text is copied out before the result is freed below: a namespace node in the set
        // belongs to the result, not to the document.
        content = nodeText(m_xmlDocument, result->nodesetval->nodeTab[0]);
    }

    xmlFree(expression);
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return content;
}

// The document stays loaded afterwards, so the one-argument query can go on using it.
std::string Libxml2Adapter::getSingleNodeContentByXPath(std::string xml, std::string url, std::string xpath) {
    setXmlDocument(std::move(xml), std::move(url));
    return getSingleNodeContentByXPath(std::move(xpath));
}
