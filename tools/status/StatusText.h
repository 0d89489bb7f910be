// A search's status text as its science application writes it, built field by field on the
// layout of StatusSchema.h: each field the science application's number, or a text of the
// caller's (a test's odd number, a spectrum), or left out. The one writer of status texts for
// the simulator, the small science application and the tests.
#pragma once

#include "StatusSchema.h"

#include <string>
#include <vector>

namespace orvstatus {

class StatusText {
public:
    // Every field present, each the number 0.
    explicit StatusText(const Schema& schema);

    // The field's number with the schema's decimals ("%.9f" for a sky position).
    StatusText& number(int field, double value);
    // The field's text as given, between its tags.
    StatusText& text(int field, const std::string& text);
    // No element for the field.
    StatusText& omit(int field);
    // The fields in `order` rather than the schema's (a layout that a decoder may reject).
    StatusText& reorder(const std::vector<int>& order);

    // The root element around one line per field present, in the schema's order.
    std::string str() const;

private:
    const Schema& m_schema;
    std::vector<std::string> m_texts;
    std::vector<bool> m_present;
    std::vector<int> m_order;
};

} // namespace orvstatus
