// The XPath reader on libxml2: the parser stays on its safe defaults (no network, no external
// entities or DTDs loaded, entity-expansion limits on). libxml2's own reports of a document go
// to standard error through here, a repeated one counted.
#pragma once

#include "RepeatLimiter.h"
#include "XMLProcessorInterface.h"

#include <libxml/tree.h>

#include <string>

class Libxml2Adapter : public XMLProcessorInterface {
public:
    Libxml2Adapter();
    ~Libxml2Adapter() override;
    Libxml2Adapter(const Libxml2Adapter&) = delete;
    Libxml2Adapter& operator=(const Libxml2Adapter&) = delete;

    void setXmlDocument(std::string xml, std::string url) override;
    std::string getSingleNodeContentByXPath(std::string xpath) override;
    std::string getSingleNodeContentByXPath(std::string xml, std::string url, std::string xpath) override;

private:
    xmlDocPtr m_xmlDocument;
    RepeatLimiter m_Complaints;
};
