// The engine factory; see GraphicsEngineFactory.h.
#include "GraphicsEngineFactory.h"

#include "CaeloraGravity.h"
#include "CaeloraRadio.h"
#include "ErrorHandler.h"

// Maps an engine and application pair to a newly allocated scene engine that belongs to the
// caller. The class keeps no state, so createInstance() can be called without a factory object.
GraphicsEngineFactory::GraphicsEngineFactory() {}

GraphicsEngineFactory::~GraphicsEngineFactory() {}

AbstractGraphicsEngine* GraphicsEngineFactory::createInstance(Engines engine, Applications application) {
    switch(engine) {
    case Caelora:
        switch(application) {
        case OrvantaGravity: return new CaeloraGravity();
        case OrvantaRadio: return new CaeloraRadio();
        default:
            ErrorHandler::record("GraphicsEngineFactory::createInstance() : bad switch case ( Caelora engine default )",
                                 ErrorHandler::FATAL);
        }
        break;
    default:
        ErrorHandler::record("GraphicsEngineFactory::createInstance() : bad switch case ( no engine default )",
                             ErrorHandler::FATAL);
    }
    // Both default cases leave their switches and arrive here, so null is returned only if the
    // FATAL report comes back.
    return nullptr;
}
