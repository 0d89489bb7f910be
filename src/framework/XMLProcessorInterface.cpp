/*
 * Empty construction and destruction for the abstract interface, which holds no state.
 */
#include "XMLProcessorInterface.h"

XMLProcessorInterface::XMLProcessorInterface() {}

XMLProcessorInterface::~XMLProcessorInterface() {}
