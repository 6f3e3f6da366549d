#pragma once
// The system volume the video player's volume control moves (0.0 to 1.0).

class VolumeControl {
public:
    virtual ~VolumeControl() = default;
    virtual double volume() const = 0;
    virtual void setVolume(double volume) = 0;
};
