#include "StatusText.h"

#include <cstdio>

namespace orvstatus {

StatusText::StatusText(const Schema& schema)
    : m_schema(schema), m_texts(static_cast<std::size_t>(schema.count)),
      m_present(static_cast<std::size_t>(schema.count), true), m_order(schema.order, schema.order + schema.count) {
    for(int field = 0; field < schema.count; ++field) number(field, 0.0);
}

StatusText& StatusText::number(int field, double value) {
    char digits[512];
    std::snprintf(digits, sizeof digits, "%.*f", m_schema.fields[field].decimals, value);
    return text(field, digits);
}

StatusText& StatusText::text(int field, const std::string& text) {
    m_texts[static_cast<std::size_t>(field)] = text;
    m_present[static_cast<std::size_t>(field)] = true;
    return *this;
}

StatusText& StatusText::omit(int field) {
    m_present[static_cast<std::size_t>(field)] = false;
    return *this;
}

StatusText& StatusText::reorder(const std::vector<int>& order) {
    m_order = order;
    return *this;
}

std::string StatusText::str() const {
    std::string out = std::string("<") + m_schema.root + ">\n";
    for(const int field : m_order) {
        if(!m_present[static_cast<std::size_t>(field)]) continue;
        const std::string name = m_schema.fields[field].name;
        out += INDENT + ("<" + name + ">") + m_texts[static_cast<std::size_t>(field)] + "</" + name + ">\n";
    }
    return out + "</" + m_schema.root + ">\n";
}

} // namespace orvstatus
