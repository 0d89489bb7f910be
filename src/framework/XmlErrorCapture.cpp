// libxml2's error reports taken on this thread; see XmlErrorCapture.h.
#include "XmlErrorCapture.h"

#include <libxml/globals.h>

#include <cstdarg>
#include <cstdio>

namespace {
// A report of libxml2 is a sentence with a line feed, sometimes a line of the document after
// it: the first line is what is said, cut so that a hostile document cannot lengthen the log.
const std::size_t LONGEST_REPORT = 200;

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if(line.size() > LONGEST_REPORT) line = line.substr(0, LONGEST_REPORT) + "\u2026";
    return line;
}
} // namespace

XmlErrorCapture::XmlErrorCapture()
    : m_PreviousStructured(xmlStructuredError), m_PreviousStructuredContext(xmlStructuredErrorContext),
      m_PreviousGeneric(xmlGenericError), m_PreviousGenericContext(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(this, &XmlErrorCapture::structured);
    xmlSetGenericErrorFunc(this, &XmlErrorCapture::generic);
}

XmlErrorCapture::~XmlErrorCapture() {
    xmlSetStructuredErrorFunc(m_PreviousStructuredContext, m_PreviousStructured);
    xmlSetGenericErrorFunc(m_PreviousGenericContext, m_PreviousGeneric);
}

void XmlErrorCapture::take(const std::string& text) {
    if(m_Count++ == 0) m_First = firstLine(text);
}

void XmlErrorCapture::structured(void* capture, xmlErrorPtr error) {
    // A warning (a relative namespace URI, say) is no fault of the document's data.
    if(capture == nullptr || error == nullptr || error->level == XML_ERR_WARNING) return;
    static_cast<XmlErrorCapture*>(capture)->take(error->message != nullptr ? error->message : "unknown XML error");
}

void XmlErrorCapture::generic(void* capture, const char* format, ...) {
    if(capture == nullptr || format == nullptr) return;
    XmlErrorCapture& self = *static_cast<XmlErrorCapture*>(capture);
    char piece[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    self.m_Pending += piece;
    if(self.m_Pending.find('\n') == std::string::npos && self.m_Pending.size() < LONGEST_REPORT) return;
    self.take(self.m_Pending);
    self.m_Pending.clear();
}
