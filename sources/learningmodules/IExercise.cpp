#include "learningmodules/IExercise.h"

void IExercise::InitCommon(IExerciseHost* host, bool reportPoints)
{
    m_host = host;
    m_results.explanation = m_explanation.empty() ? m_prompt : m_explanation;
    if (reportPoints)
        m_results.possiblePoints = m_points;
}
