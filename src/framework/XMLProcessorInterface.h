// Reads single values out of an XML document by XPath, without tying the caller to an XML library.
#pragma once

#include <string>

class XMLProcessorInterface {
public:
    XMLProcessorInterface();
    virtual ~XMLProcessorInterface();

    // Parses `xml` (its whole length) with `url` as base URL; keeps the earlier document on failure.
    virtual void setXmlDocument(std::string xml, std::string url) = 0;
    // The text of the one node `xpath` selects in the held document; empty otherwise.
    virtual std::string getSingleNodeContentByXPath(std::string xpath) = 0;
    virtual std::string getSingleNodeContentByXPath(std::string xml, std::string url, std::string xpath) = 0;
};
