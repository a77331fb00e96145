#include "DICOMTestWriter.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ZvTest
{
namespace
{
bool LongLength(const char* vr)
{
    for (const char* type : {"OB", "OW", "OF", "SQ", "UT", "UN"})
        if (std::strcmp(vr, type) == 0)
            return true;
    return false;
}

void PutLE16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t value)
{
    PutLE16(out, static_cast<uint16_t>(value));
    PutLE16(out, static_cast<uint16_t>(value >> 16));
}

std::string Pad(std::string value, char padding)
{
    if (value.size() % 2)
        value += padding;
    return value;
}
} // namespace

DICOMTestWriter::DICOMTestWriter(const std::string& transferSyntax, char uidPadding)
    : m_transferSyntax(transferSyntax)
    , m_uidPadding(uidPadding)
    , m_implicit(transferSyntax.empty() || transferSyntax == ImplicitLittle)
    , m_bigEndian(transferSyntax == ExplicitBig)
{
}

void DICOMTestWriter::Put16(uint16_t value)
{
    if (m_bigEndian)
        value = static_cast<uint16_t>((value >> 8) | (value << 8));
    PutLE16(m_body, value);
}

void DICOMTestWriter::Put32(uint32_t value)
{
    if (m_bigEndian)
        value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
    PutLE32(m_body, value);
}

void DICOMTestWriter::Tag(uint16_t group, uint16_t element)
{
    Put16(group);
    Put16(element);
}

void DICOMTestWriter::Header(uint16_t group, uint16_t element, const char* vr, uint32_t length)
{
    Tag(group, element);
    if (m_implicit)
    {
        Put32(length);
        return;
    }
    m_body.push_back(static_cast<uint8_t>(vr[0]));
    m_body.push_back(static_cast<uint8_t>(vr[1]));
    if (LongLength(vr))
    {
        Put16(0);
        Put32(length);
    }
    else
        Put16(static_cast<uint16_t>(length));
}

void DICOMTestWriter::Text(uint16_t group, uint16_t element, const char* vr, const std::string& value)
{
    const std::string padded = Pad(value, std::strcmp(vr, "UI") == 0 ? '\0' : ' ');
    Header(group, element, vr, static_cast<uint32_t>(padded.size()));
    m_body.insert(m_body.end(), padded.begin(), padded.end());
}

void DICOMTestWriter::US(uint16_t group, uint16_t element, uint16_t value)
{
    Header(group, element, "US", 2);
    Put16(value);
}

void DICOMTestWriter::UL(uint16_t group, uint16_t element, uint32_t value)
{
    Header(group, element, "UL", 4);
    Put32(value);
}

void DICOMTestWriter::Raw(uint16_t group, uint16_t element, const char* vr, const std::vector<uint8_t>& value)
{
    Header(group, element, vr, static_cast<uint32_t>(value.size()));
    m_body.insert(m_body.end(), value.begin(), value.end());
}

void DICOMTestWriter::PixelData(const std::vector<uint8_t>& bytes, int bitsAllocated)
{
    std::vector<uint8_t> value = bytes;
    if (m_bigEndian && bitsAllocated == 16)
        for (size_t i = 0; i + 1 < value.size(); i += 2)
            std::swap(value[i], value[i + 1]);
    Raw(0x7FE0, 0x0010, bitsAllocated > 8 ? "OW" : "OB", value);
}

void DICOMTestWriter::EncapsulatedPixelData(const std::vector<std::vector<uint8_t>>& fragments,
                                            const std::vector<uint32_t>& offsetTable)
{
    Header(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu);
    Tag(0xFFFE, 0xE000);
    Put32(static_cast<uint32_t>(offsetTable.size() * 4));
    for (uint32_t offset : offsetTable)
        Put32(offset);
    for (const std::vector<uint8_t>& fragment : fragments)
    {
        std::vector<uint8_t> padded = fragment;
        if (padded.size() % 2)
            padded.push_back(0);
        Tag(0xFFFE, 0xE000);
        Put32(static_cast<uint32_t>(padded.size()));
        m_body.insert(m_body.end(), padded.begin(), padded.end());
    }
    Tag(0xFFFE, 0xE0DD);
    Put32(0);
}

void DICOMTestWriter::BeginSequence(uint16_t group, uint16_t element)
{
    Header(group, element, "SQ", 0xFFFFFFFFu);
}

void DICOMTestWriter::BeginItem()
{
    Tag(0xFFFE, 0xE000);
    Put32(0xFFFFFFFFu);
}

void DICOMTestWriter::EndItem()
{
    Tag(0xFFFE, 0xE00D);
    Put32(0);
}

void DICOMTestWriter::EndSequence()
{
    Tag(0xFFFE, 0xE0DD);
    Put32(0);
}

std::vector<uint8_t> DICOMTestWriter::Bytes() const
{
    std::vector<uint8_t> out;
    if (!m_transferSyntax.empty())
    {
        out.assign(128, 0);
        out.insert(out.end(), {'D', 'I', 'C', 'M'});
        std::vector<uint8_t> meta;
        const auto metaText = [&meta](uint16_t element, const char* vr, const std::string& value) {
            PutLE16(meta, 0x0002);
            PutLE16(meta, element);
            meta.push_back(static_cast<uint8_t>(vr[0]));
            meta.push_back(static_cast<uint8_t>(vr[1]));
            PutLE16(meta, static_cast<uint16_t>(value.size()));
            meta.insert(meta.end(), value.begin(), value.end());
        };
        metaText(0x0002, "UI", Pad("1.2.840.10008.5.1.4.1.1.2", '\0'));
        metaText(0x0010, "UI", Pad(m_transferSyntax, m_uidPadding));
        PutLE16(out, 0x0002);
        PutLE16(out, 0x0000);
        out.insert(out.end(), {'U', 'L'});
        PutLE16(out, 4);
        PutLE32(out, static_cast<uint32_t>(meta.size()));
        out.insert(out.end(), meta.begin(), meta.end());
    }
    out.insert(out.end(), m_body.begin(), m_body.end());
    return out;
}

void DICOMTestWriter::Save(const boost::filesystem::path& path) const
{
    SaveBytes(path, Bytes());
}

void WriteImageElements(DICOMTestWriter& writer, const DICOMImageSpec& spec)
{
    writer.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2");
    writer.Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.2.1125.1." + std::to_string(spec.series * 1000 + spec.instance + 1));
    writer.Text(0x0008, 0x0022, "DA", "20240102");
    writer.Text(0x0008, 0x0060, "CS", "CT");
    writer.Text(0x0008, 0x103E, "LO", "Test series");
    if (!spec.thickness.empty())
        writer.Text(0x0018, 0x0050, "DS", spec.thickness);
    if (!spec.sliceSpacing.empty())
        writer.Text(0x0018, 0x0088, "DS", spec.sliceSpacing);
    writer.Text(0x0020, 0x0011, "IS", std::to_string(spec.series));
    if (spec.instance >= 0)
        writer.Text(0x0020, 0x0013, "IS", std::to_string(spec.instance));
    if (!spec.position.empty())
        writer.Text(0x0020, 0x0032, "DS", spec.position);
    writer.US(0x0028, 0x0002, static_cast<uint16_t>(spec.samples));
    writer.Text(0x0028, 0x0004, "CS", spec.samples == 3 ? "RGB" : "MONOCHROME2");
    if (spec.planar >= 0)
        writer.US(0x0028, 0x0006, static_cast<uint16_t>(spec.planar));
    if (spec.frames != 0)
        writer.Text(0x0028, 0x0008, "IS", std::to_string(spec.frames));
    writer.US(0x0028, 0x0010, static_cast<uint16_t>(spec.rows));
    writer.US(0x0028, 0x0011, static_cast<uint16_t>(spec.columns));
    if (!spec.pixelSpacing.empty())
        writer.Text(0x0028, 0x0030, "DS", spec.pixelSpacing);
    writer.US(0x0028, 0x0100, static_cast<uint16_t>(spec.allocated));
    writer.US(0x0028, 0x0101, static_cast<uint16_t>(spec.stored));
    writer.US(0x0028, 0x0102, static_cast<uint16_t>(spec.stored - 1));
    writer.US(0x0028, 0x0103, spec.isSigned ? 1 : 0);
    if (!spec.center.empty())
        writer.Text(0x0028, 0x1050, "DS", spec.center);
    if (!spec.width.empty())
        writer.Text(0x0028, 0x1051, "DS", spec.width);
    if (!spec.intercept.empty())
        writer.Text(0x0028, 0x1052, "DS", spec.intercept);
    if (!spec.slope.empty())
        writer.Text(0x0028, 0x1053, "DS", spec.slope);
}

std::vector<uint8_t> MakeDICOM(const std::string& transferSyntax, const DICOMImageSpec& spec,
                               const std::vector<uint8_t>& pixels)
{
    DICOMTestWriter writer(transferSyntax);
    WriteImageElements(writer, spec);
    writer.PixelData(pixels, spec.allocated);
    return writer.Bytes();
}

std::vector<uint8_t> Samples16(const std::vector<uint16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (uint16_t sample : samples)
        PutLE16(bytes, sample);
    return bytes;
}

void SaveBytes(const boost::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path.native(), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> LoadBytes(const boost::filesystem::path& path)
{
    std::ifstream file(path.native(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace ZvTest
