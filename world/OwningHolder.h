// A pair of an owns flag and a pointer: deletes the object when it is given
// another one or destroyed while it owns it.
#pragma once

template <typename T>
class COwningHolder {
public:
    COwningHolder() = default;
    ~COwningHolder() { Reset(nullptr, false); }
    COwningHolder(const COwningHolder&) = delete;
    COwningHolder& operator=(const COwningHolder&) = delete;

    void Reset(T* object, bool owns)
    {
        if (this->owns && pointer != object)
            delete pointer;
        pointer = object;
        this->owns = owns;
    }
    T* Get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    bool owns = false;
    T* pointer = nullptr;
};
