#pragma once

#include <QString>

namespace hof {

// The program's version as the build gives it ("1.0.0"): shown in the main
// window and written into the PDF files it makes.
class ProgramVersion
{
public:
    static QString text();
};

} // namespace hof
