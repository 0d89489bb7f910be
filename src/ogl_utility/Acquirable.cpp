// Acquisition flag shared by every GL object owner; see Acquirable.h.
#include "Acquirable.h"

Acquirable::Acquirable() : m_acquire_flag(false) {}

Acquirable::~Acquirable() {}

bool Acquirable::isAcquired() const { return m_acquire_flag; }

void Acquirable::setAcquisitionState(bool state) { m_acquire_flag = state; }
