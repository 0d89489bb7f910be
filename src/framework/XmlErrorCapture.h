// Takes libxml2's own error reports on this thread while the object lives, so that they reach
// our log through the caller (counted like any repeated message) instead of libxml2 writing
// them to standard error itself (warnings are dropped). The handlers that were set before are set
// again at the end.
#pragma once

#include <libxml/xmlerror.h>

#include <string>

class XmlErrorCapture {
public:
    XmlErrorCapture();
    ~XmlErrorCapture();
    XmlErrorCapture(const XmlErrorCapture&) = delete;
    XmlErrorCapture& operator=(const XmlErrorCapture&) = delete;

    // The first report caught, on one line ("" when none came); later ones are only counted.
    const std::string& first() const { return m_First; }
    unsigned long count() const { return m_Count; }

private:
    static void structured(void* capture, xmlErrorPtr error);
    static void generic(void* capture, const char* format, ...);
    void take(const std::string& text);

    xmlStructuredErrorFunc m_PreviousStructured;
    void* m_PreviousStructuredContext;
    xmlGenericErrorFunc m_PreviousGeneric;
    void* m_PreviousGenericContext;
    std::string m_First;
    // A generic report comes in pieces: they make a line until its line feed.
    std::string m_Pending;
    unsigned long m_Count = 0;
};
