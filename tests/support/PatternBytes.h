// File contents for copy tests: bytes that change along the file, so that a
// shifted, cut or garbled copy never equals its source by chance.
#pragma once

#include <QByteArray>

inline QByteArray patternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31) >> 3);
    return bytes;
}
