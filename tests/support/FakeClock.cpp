#include "FakeClock.h"

qint64 FakeClock::currentMSecsSinceEpoch() const
{
    QDateTime local = m_now.toLocalQDateTime();
    for (int minutes = 1; !local.isValid() && minutes <= 120; ++minutes)
        local = m_now.addMinutes(minutes).toLocalQDateTime();
    return local.toMSecsSinceEpoch();
}
