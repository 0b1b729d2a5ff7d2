#pragma once
#include <memory>

// The process-wide single instance of T: made on first use, kept for the life of the process. Tests start
// from a fresh one with reset(); the next use makes it again, by the same road as the first.
template <typename T>
class SharedInstance {
public:
    // The holder itself, for classes that finish their set-up once the instance is in place.
    static std::unique_ptr<T>& holder()
    {
        static std::unique_ptr<T> instance;
        return instance;
    }
    // The instance, made by `make` (which returns a new T) when there is none.
    template <typename Make>
    static T* get(Make make)
    {
        std::unique_ptr<T>& instance = holder();
        if (!instance)
            instance.reset(make());
        return instance.get();
    }
    static void reset() { holder().reset(); }
};
