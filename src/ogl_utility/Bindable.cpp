// Binding interface; see Bindable.h.
#include "Bindable.h"

Bindable::Bindable() {}

Bindable::~Bindable() {}
