#include "SplitMasks.h"

void SplitMasks(const QString &text, QStringList &list)
{
    list.append(text.split(QLatin1Char(';'), Qt::KeepEmptyParts));
}
