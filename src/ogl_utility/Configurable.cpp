// Configuration flag; see Configurable.h.
#include "Configurable.h"

// Holds a flag, false at first, that derived classes set once their setup is done.
Configurable::Configurable() : m_configure_flag(false) {}

Configurable::~Configurable() {}

bool Configurable::isConfigured() const { return m_configure_flag; }

void Configurable::setConfigurationState(bool state) { m_configure_flag = state; }
