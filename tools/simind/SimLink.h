#pragma once

#include <QString>

namespace sim {

// A symbolic link with a stable name for the slave device, whose own name
// changes with every run. Only a link can be replaced; anything else at that
// path is left alone. The link is removed only while it still points to our
// device, so a newer simulator that took the name over keeps it.
class DeviceLink {
public:
    DeviceLink() = default;
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    bool create(const QString& linkPath, const QString& target, QString* error);
    void remove();

private:
    QString m_path;
    QString m_target;
};

} // namespace sim
