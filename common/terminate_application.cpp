#include "common/terminate_application.h"

#include <QCoreApplication>

namespace common {

void terminateApplication()
{
    QCoreApplication::exit(0);
}

} // namespace common
