#include "foundation/voxels/DecoratorFactories.h"

#include "foundation/voxels/ChannelCombiner.h"
#include "foundation/voxels/ChannelExtracter.h"
#include "foundation/voxels/ColorInverse.h"
#include "foundation/voxels/LinearTransform.h"
#include "foundation/voxels/TypeConverters.h"
#include "tqframework/logging/Logging.h"

namespace
{
template <typename Decorator, typename... Args>
DataProvider Decorate(std::initializer_list<DataProvider*> sources, Args&&... args)
{
    for (DataProvider* source : sources)
    {
        if (!source->Valid())
        {
            LogMessage(LogError, "Can not decorate a data provider that holds no reader.");
            return DataProvider();
        }
    }
    return DataProvider(std::make_shared<Decorator>(std::forward<Args>(args)...));
}
} // namespace

DataProvider Combine2(DataProvider a, DataProvider b)
{
    return Decorate<ChannelCombiner2>({&a, &b}, a.GetReader(), b.GetReader());
}

DataProvider Combine3(DataProvider a, DataProvider b, DataProvider c)
{
    return Decorate<ChannelCombiner3>({&a, &b, &c}, a.GetReader(), b.GetReader(), c.GetReader());
}

DataProvider Combine4(DataProvider a, DataProvider b, DataProvider c, DataProvider d)
{
    return Decorate<ChannelCombiner4>({&a, &b, &c, &d}, a.GetReader(), b.GetReader(), c.GetReader(),
                                      d.GetReader());
}

DataProvider ExtractChannel(DataProvider provider, int channel)
{
    return Decorate<ChannelExtracter>({&provider}, provider.GetReader(), channel);
}

DataProvider ConvertTo8Bit(DataProvider provider)
{
    return Decorate<ConvertorTo8Bit>({&provider}, provider.GetReader());
}

DataProvider ConvertTo16Bit(DataProvider provider)
{
    return Decorate<ConverterTo16Bit>({&provider}, provider.GetReader());
}

DataProvider ConvertToFloat(DataProvider provider)
{
    return Decorate<ConverterToFloat>({&provider}, provider.GetReader());
}

DataProvider Invert(DataProvider provider)
{
    return Decorate<ColorInverse>({&provider}, provider.GetReader());
}

DataProvider ApplyTransform(DataProvider provider, float scale, float offset)
{
    return Decorate<LinearTransform>({&provider}, provider.GetReader(), scale, offset);
}
