// Base of every owner of an OpenGL object: remembers whether the object has been created.
#pragma once

class Acquirable {
public:
    virtual ~Acquirable();

    // Creates the GL object (and uploads its data where there is any); needs the GL context.
    virtual bool acquire() = 0;
    // Deletes the GL object; safe on an object that holds none.
    virtual void release() = 0;

    bool isAcquired() const;

    Acquirable(const Acquirable&) = delete;
    Acquirable& operator=(const Acquirable&) = delete;

protected:
    Acquirable();
    void setAcquisitionState(bool state);

private:
    bool m_acquire_flag;
};
