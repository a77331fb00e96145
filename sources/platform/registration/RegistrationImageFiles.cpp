#include "platform/registration/RegistrationImageFiles.h"

#include "platform/registration/RegistrationImage.h"
#include "tqframework/logging/Logging.h"

#include <itkBMPImageIOFactory.h>
#include <itkGDCMImageIOFactory.h>
#include <itkImage.h>
#include <itkImageIOFactory.h>
#include <itkImageSeriesReader.h>
#include <itkJPEGImageIOFactory.h>
#include <itkMetaImageIOFactory.h>
#include <itkNiftiImageIOFactory.h>
#include <itkNrrdImageIOFactory.h>
#include <itkOutputWindow.h>
#include <itkPNGImageIOFactory.h>
#include <itkTIFFImageIOFactory.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

namespace
{
using FloatImage = itk::Image<float, 3>;

// The toolkit's warnings and errors go to the engine's log, not to the console.
class LogOutputWindow : public itk::OutputWindow
{
public:
    ITK_DISALLOW_COPY_AND_ASSIGN(LogOutputWindow);
    using Self = LogOutputWindow;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    void DisplayText(const char* text) override { LogMessage(LogInfo, "%s", Trimmed(text).c_str()); }
    void DisplayErrorText(const char* text) override { LogMessage(LogError, "%s", Trimmed(text).c_str()); }
    void DisplayWarningText(const char* text) override { LogMessage(LogWarning, "%s", Trimmed(text).c_str()); }

protected:
    LogOutputWindow() = default;

private:
    static std::string Trimmed(const char* text)
    {
        std::string line = text != nullptr ? text : "";
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        return line;
    }
};

// The toolkit knows a format only once its factory is registered.
void RegisterFormats()
{
    static std::once_flag once;
    std::call_once(once, [] {
        itk::TIFFImageIOFactory::RegisterOneFactory();
        itk::PNGImageIOFactory::RegisterOneFactory();
        itk::JPEGImageIOFactory::RegisterOneFactory();
        itk::BMPImageIOFactory::RegisterOneFactory();
        itk::GDCMImageIOFactory::RegisterOneFactory();
        itk::MetaImageIOFactory::RegisterOneFactory();
        itk::NrrdImageIOFactory::RegisterOneFactory();
        itk::NiftiImageIOFactory::RegisterOneFactory();
        itk::OutputWindow::SetInstance(LogOutputWindow::New());
        itk::Object::GlobalWarningDisplayOn();
    });
}

std::string Described(const std::exception& e)
{
    if (const auto* itkError = dynamic_cast<const itk::ExceptionObject*>(&e))
        return itkError->GetDescription();
    return e.what();
}

// The dimensions of the first file, without trailing axes of one sample.
bool FileDimension(const std::string& file, uint32_t& dimension, std::string& error)
{
    itk::ImageIOBase::Pointer io = itk::ImageIOFactory::CreateImageIO(file.c_str(), itk::IOFileModeEnum::ReadMode);
    if (io == nullptr)
    {
        error = "no known image format reads it";
        return false;
    }
    io->SetFileName(file);
    io->ReadImageInformation();
    uint32_t dims = io->GetNumberOfDimensions();
    while (dims > 2 && io->GetDimensions(dims - 1) == 1)
        --dims;
    dimension = dims;
    return true;
}
} // namespace

namespace RegistrationImageFiles
{
bool ReadImageSeries(const std::vector<std::string>& files, RegistrationImage& image, std::string& error)
{
    RegisterFormats();
    if (files.empty())
    {
        error = "the series names no file";
        return false;
    }
    try
    {
        uint32_t dimension = 0;
        if (!FileDimension(files.front(), dimension, error))
            return false;
        // Several files stack along one more axis.
        if (files.size() > 1)
            ++dimension;
        if (dimension > 3)
        {
            error = "the series makes a " + std::to_string(dimension) + "-D image; registration takes 2-D and 3-D";
            return false;
        }

        auto reader = itk::ImageSeriesReader<FloatImage>::New();
        reader->SetFileNames(files);
        reader->Update();
        const FloatImage* read = reader->GetOutput();
        const auto region = read->GetBufferedRegion();

        RegistrationImage result;
        result.geometry.dimension = std::max<uint32_t>(dimension, 2);
        for (unsigned axis = 0; axis < 3; ++axis)
        {
            result.geometry.size[axis] = region.GetSize(axis);
            result.geometry.spacing[axis] = read->GetSpacing()[axis];
            result.geometry.origin[axis] = read->GetOrigin()[axis];
            for (unsigned column = 0; column < 3; ++column)
                result.geometry.direction[axis * 3 + column] = read->GetDirection()[axis][column];
        }
        result.samples.assign(read->GetBufferPointer(), read->GetBufferPointer() + result.geometry.VoxelCount());
        image = std::move(result);
        return true;
    }
    catch (const std::exception& e)
    {
        error = Described(e);
        return false;
    }
}

bool WriteImageFile(const std::string& path, const RegistrationGeometry& geometry, const void* samples,
                    SampleType type, std::string& error)
{
    RegisterFormats();
    try
    {
        itk::ImageIOBase::Pointer io =
            itk::ImageIOFactory::CreateImageIO(path.c_str(), itk::IOFileModeEnum::WriteMode);
        if (io == nullptr)
        {
            error = "no known image format is written under that name";
            return false;
        }
        // These writers take a volume and keep its first plane alone.
        const std::string format = io->GetNameOfClass();
        if (geometry.size[2] > 1 && (format == "PNGImageIO" || format == "JPEGImageIO" || format == "BMPImageIO"))
        {
            error = "the format its name asks for holds one plane, not a volume";
            return false;
        }
        const unsigned dims = geometry.dimension;
        io->SetNumberOfDimensions(dims);
        itk::ImageIORegion region(dims);
        for (unsigned axis = 0; axis < dims; ++axis)
        {
            io->SetDimensions(axis, geometry.size[axis]);
            io->SetSpacing(axis, geometry.spacing[axis]);
            io->SetOrigin(axis, geometry.origin[axis]);
            std::vector<double> direction(dims);
            for (unsigned row = 0; row < dims; ++row)
                direction[row] = geometry.direction[row * 3 + axis];
            io->SetDirection(axis, direction);
            region.SetIndex(axis, 0);
            region.SetSize(axis, geometry.size[axis]);
        }
        io->SetPixelType(itk::IOPixelEnum::SCALAR);
        io->SetNumberOfComponents(1);
        io->SetComponentType(type == SampleType::UInt16 ? itk::IOComponentEnum::USHORT : itk::IOComponentEnum::FLOAT);
        io->SetFileName(path);
        io->SetIORegion(region);
        io->Write(samples);
        return true;
    }
    catch (const std::exception& e)
    {
        error = Described(e);
        return false;
    }
}
} // namespace RegistrationImageFiles
