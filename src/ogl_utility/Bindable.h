// Interface of a GL object that is made current at a binding point around each use.
#pragma once

class Bindable {
public:
    virtual ~Bindable();

    virtual void bind() = 0;
    // Binds name 0 at the same binding point, whatever is bound there.
    virtual void unbind() = 0;
    // Asks the GL; an object without a GL name is never bound.
    virtual bool isBound() const = 0;

protected:
    Bindable();
};
