#include "tqframework/profilerwindow/GraphHistory.h"

GraphHistory& GraphHistory::Instance()
{
    static GraphHistory s_instance;
    return s_instance;
}
