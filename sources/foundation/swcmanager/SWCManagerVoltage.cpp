#include "foundation/swcmanager/SWCManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/SkeletonNumbers.h"
#include "misc/TextFields.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

void SWCManager::ImportVoltageData()
{
    const boost::filesystem::path folder(ConfigManager::GetStringVariable(kVoltageFolderSetting));
    boost::system::error_code error;
    if (folder.empty() || !boost::filesystem::is_directory(folder, error))
    {
        LogMessage(LogInfo, "No voltage data: the folder \"%s\" does not exist.", folder.string().c_str());
        return;
    }

    m_voltageMin = std::numeric_limits<float>::max();
    m_voltageMax = std::numeric_limits<float>::lowest();
    for (boost::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const boost::filesystem::path& path = it->path();
        if (!boost::filesystem::is_regular_file(path, error))
            continue;
        // Each file holds the series of the vertex its name gives.
        const std::optional<int32_t> vertex = SkeletonNumbers::WholeInt32(path.stem().string());
        if (!vertex)
        {
            LogMessage(LogWarning, "The voltage file %s is not named by a vertex number and was skipped.",
                       path.string().c_str());
            ZVLOG_LOCATION();
            continue;
        }
        boost::filesystem::ifstream file(path, std::ios::binary);
        std::string line;
        for (size_t step = 0; std::getline(file, line); ++step)
        {
            const std::optional<float> value = SkeletonNumbers::WholeFloat(TrimWhiteSpace(line));
            if (!value)
            {
                LogMessage(LogWarning, "Line %zu of the voltage file %s is not a number and was skipped.", step + 1,
                           path.string().c_str());
                ZVLOG_LOCATION();
                continue;
            }
            m_voltageMin = std::min(m_voltageMin, *value);
            m_voltageMax = std::max(m_voltageMax, *value);
            if (m_voltageSeries.size() < step + 1)
                m_voltageSeries.resize(step + 1);
            m_voltageSeries[step][*vertex] = *value;
        }
    }
    if (error)
    {
        LogMessage(LogError, "The voltage folder \"%s\" could not be read: %s", folder.string().c_str(),
                   error.message().c_str());
        ZVLOG_LOCATION();
    }
    m_hasVoltageData = true;
}
