// Creates the scene engine for a pair of engine and science application identifiers.
#pragma once

class AbstractGraphicsEngine;

class GraphicsEngineFactory {
public:
    // Fixed underlying types: unknown identifiers reach the factory's fatal cases.
    enum Engines : int { Caelora = 1, SolarSystem = 50 };
    enum Applications : int { OrvantaGravity = 41, OrvantaRadio = 42, OrvantaGamma = 43 };

    GraphicsEngineFactory();
    virtual ~GraphicsEngineFactory();

    // A new engine owned by the caller: the sky scene of the gravitational-wave or of the radio
    // search. Any other pair ends the process through a FATAL report.
    static AbstractGraphicsEngine* createInstance(Engines engine, Applications application);
};
