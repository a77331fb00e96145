#include "foundation/countingpointmanager/CountProofreader.h"

#include "tqframework/logging/Logging.h"

#include <cstdlib>
#include <ctime>
#include <exception>

namespace
{
const char kSessionName[] = "proofSession";
} // namespace

CountProofreader::CountProofreader()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_random = [] { return std::rand(); };
}

void CountProofreader::InjectDB(ProjectIO::DBAccessor db)
{
    m_db = std::move(db);
    m_session = GetProofSession(m_db);
}

bool CountProofreader::DiscardSession()
{
    m_session = SessionRecord();
    return DeleteProofSession(m_db);
}

CountProofreader::SessionRecord CountProofreader::GetProofSession(const ProjectIO::DBAccessor& db)
{
    std::string key;
    if (!db.MakeKey(kSessionName, key))
        return SessionRecord();
    try
    {
        return db.Read(key, SessionRecord());
    }
    catch (const std::exception& e)
    {
        LogMessage(2, "The stored proofreading session is damaged (%s); it reads as none", e.what());
        return SessionRecord();
    }
}

bool CountProofreader::PutProofSession(ProjectIO::DBAccessor& db, const SessionRecord& session)
{
    std::string key;
    return db.MakeKey(kSessionName, key) && db.Write(key, session);
}

bool CountProofreader::DeleteProofSession(ProjectIO::DBAccessor& db)
{
    return db.IsOpen() && db.Delete(kSessionName);
}

namespace TQSerialisation
{
void Transfer(Stream& stream, CountProofreader::SessionRecord& session)
{
    Transfer(stream, session.regionsVisited);
    Transfer(stream, session.regionCount);
    Transfer(stream, session.falseNegatives);
    Transfer(stream, session.falsePositives);
    Transfer(stream, session.currentRegion);
    Transfer(stream, session.regionStep);
    Transfer(stream, session.originalCount);
    Transfer(stream, session.finalCount);
    Transfer(stream, session.predictedTotal);
    Transfer(stream, session.proofreadingTime);
    Transfer(stream, session.percentProofed);
    Transfer(stream, session.sampleMean);
    Transfer(stream, session.sampleStandardDeviation);
    Transfer(stream, session.samplingError);
    Transfer(stream, session.regionSize);
    Transfer(stream, session.box);
    Transfer(stream, session.visited);
    Transfer(stream, session.regionOrigins);
    Transfer(stream, session.regionTimes);
    Transfer(stream, session.regionCounts);
}
} // namespace TQSerialisation
