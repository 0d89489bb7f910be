// Base of an object that needs one-time setup after its GL object exists.
#pragma once

class Configurable {
public:
    virtual ~Configurable();

    // Callers test isConfigured(), not the result.
    virtual bool configure() = 0;

    bool isConfigured() const;

protected:
    Configurable();
    void setConfigurationState(bool state);

private:
    bool m_configure_flag;
};
