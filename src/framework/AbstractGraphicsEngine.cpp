/*
 * Gives a scene engine its BOINC adapter and harmless defaults for the optional hooks, so an
 * engine overrides only those it needs.
 */
#include "AbstractGraphicsEngine.h"

#include <utility>

// Reads no BOINC data yet; with an empty identifier the adapter later skips the status segment.
AbstractGraphicsEngine::AbstractGraphicsEngine(std::string sharedMemoryIdentifier)
    : m_BoincAdapter(std::move(sharedMemoryIdentifier)) {}

AbstractGraphicsEngine::~AbstractGraphicsEngine() {}

double AbstractGraphicsEngine::nextChangeTime(double) const { return NO_CHANGE; }

// The first call also initializes the adapter and reads the project preferences; later calls leave
// those preferences as they were.
void AbstractGraphicsEngine::refreshLocalBOINCInformation() { m_BoincAdapter.refresh(); }

void AbstractGraphicsEngine::setHelpHint(bool shown) { (void)shown; }

bool AbstractGraphicsEngine::dismissOverlay() { return false; }

void AbstractGraphicsEngine::mouseButtonReleased(int positionX, int positionY, MouseButton button) {
    (void)positionX;
    (void)positionY;
    (void)button;
}

void AbstractGraphicsEngine::pointerEvent(int positionX, int positionY, bool inside) {
    (void)positionX;
    (void)positionY;
    (void)inside;
}
