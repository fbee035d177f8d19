#include "PortafoglioMerge.h"

#include "engine/Portafoglio.h"

#include <utility>

namespace renditor {

PortafoglioMerge::PortafoglioMerge() = default;
PortafoglioMerge::~PortafoglioMerge() = default;

void PortafoglioMerge::add(std::unique_ptr<Portafoglio> portafoglio) {
    for (;;) {
        std::unique_ptr<Portafoglio> other;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_left) {
                m_left = std::move(portafoglio);
                return;
            }
            other = std::move(m_left);
        }
        // Outside the lock, side by side with the other pairs.
        portafoglio->merge(*other);
    }
}

std::unique_ptr<Portafoglio> PortafoglioMerge::take() {
    const std::lock_guard lock(m_mutex);
    return m_left ? std::move(m_left) : std::make_unique<Portafoglio>();
}

} // namespace renditor
