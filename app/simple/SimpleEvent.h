#pragma once
// What SimpleBloc is asked to publish.

struct SimpleEvent {
    bool operator==(const SimpleEvent &) const = default;
};

struct UpdateSimpleEvent : SimpleEvent {
    explicit UpdateSimpleEvent(int value)
        : value(value) {}
    int value;
    bool operator==(const UpdateSimpleEvent &) const = default;
};
