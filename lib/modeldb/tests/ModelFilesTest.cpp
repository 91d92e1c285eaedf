// The model files: the sample reads in both forms, writes and reads back equal, survives the
// archive, and the writer's output is stable.

#include "TestSupport.h"

#include "archive/CArchive.h"
#include "modeldb/CModelFile.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CNoiseControlTreatment.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads a model file for a test. A failed read is recorded as a test failure with the model's
// error text, but the model is still returned and is not null, so callers can use the pointer
// without a check.
std::unique_ptr<CModelData> Load(const QString& path)
{
    auto model = std::make_unique<CModelData>();
    EXPECT_TRUE(model->ReadModelInfo(path)) << model->GetLastError().toStdString();
    return model;
}

} // namespace

TEST(ModelFiles, SampleReadsInBothFormsWithTheSameContent)
{
    auto ntf = Load(SamplePath("ntf"));
    auto xml = Load(SamplePath("xml"));
    // An ASSERT, because the set is dereferenced further down.
    ASSERT_TRUE(ntf->GetSubsystemSet());
    EXPECT_EQ(ntf->GetFileType(), ModelFileKind::Ntf);
    EXPECT_EQ(xml->GetFileType(), ModelFileKind::Xml);
    EXPECT_TRUE(xml->IsXmlModel());
    EXPECT_EQ(ntf->GetFileName(), SamplePath("ntf"));
    EXPECT_TRUE(ntf->IsEqualContent(*xml));
    // A range instead of an exact count, so the sample can gain or lose a few subsystems without a
    // change here.
    const int count = ntf->GetSubsystemSet()->GetAllSubsystemsList().GetSize();
    EXPECT_GE(count, 40);
    EXPECT_LE(count, 80);
    EXPECT_EQ(ntf->GetFreqCount(), 20); // third octaves 100 Hz .. 8 kHz
    // Validate returns its findings as text, so an empty string means it found none.
    EXPECT_EQ(ntf->Validate(), QString());
}

TEST(ModelFiles, WriteAndReadBackEqualInBothForms)
{
    auto sample = Load(SamplePath("ntf"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool xml : {false, true}) {
        const QString path = dir.filePath(xml ? QStringLiteral("out.xml") : QStringLiteral("out.ntf"));
        // The last argument picks the form that is written.
        ASSERT_TRUE(sample->ExportFor206(path, QStringLiteral("test 1.0"), xml)) << sample->GetLastError().toStdString();
        auto back = Load(path);
        EXPECT_TRUE(back->IsEqualContent(*sample)) << (xml ? "xml" : "ntf");
        EXPECT_EQ(back->IsXmlModel(), xml);
    }
}

TEST(ModelFiles, CommittedSampleIsWhatTheWriterWrites)
{
    // Reading and writing again gives the same bytes: nothing is lost or reordered, and numbers
    // keep every digit.
    for (const bool xml : {false, true}) {
        const QString path = SamplePath(xml ? "xml" : "ntf");
        auto model = Load(path);
        // Stricter than IsEqualContent: record order, spacing, line ends and digits all count. A
        // wanted change of the writer's output therefore needs the committed samples written anew.
        EXPECT_EQ(CModelFile::ToBytes(*model, QStringLiteral("sea_model_generator 1.0"), xml), ReadAll(path))
            << path.toStdString();
    }
}

TEST(ModelFiles, TextIsWrittenWithCrLfAndReadWithEitherLineEnd)
{
    const QByteArray crlf = ReadAll(SamplePath("ntf"));
    ASSERT_FALSE(crlf.isEmpty());
    // Equal counts mean that each line feed has a carriage return before it.
    EXPECT_EQ(crlf.count("\n"), crlf.count("\r\n"));
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    CModelData a, b;
    QString error;
    ASSERT_TRUE(CModelFile::ReadBuffer(crlf, QStringLiteral("crlf.ntf"), a, &error)) << error.toStdString();
    ASSERT_TRUE(CModelFile::ReadBuffer(lf, QStringLiteral("lf.ntf"), b, &error)) << error.toStdString();
    EXPECT_TRUE(a.IsEqualContent(b));
    const QByteArray xml = ReadAll(SamplePath("xml"));
    EXPECT_EQ(xml.count("\n"), xml.count("\r\n"));
}

// Puts characters with a meaning in either form into a name and into the reference to that name,
// then writes and reads both forms in memory.
TEST(ModelFiles, TextsWithQuotesAndLineBreaksSurviveBothForms)
{
    auto model = Load(SamplePath("ntf"));
    CModelFunction* alpha = model->GetFunction(QStringLiteral("Door trim absorption"));
    auto* door = dynamic_cast<CUserDefinedNoiseControlTreatment*>(model->GetTreatment(QStringLiteral("Door trim")));
    ASSERT_TRUE(alpha && door);
    // Quotes end a text field, a backslash followed by a real line break can be mistaken for an
    // escape, <, & and > are XML markup, and the two other letters need more than one byte in
    // UTF-8.
    const QString odd = QStringLiteral("Alpha \"door\"\\\n\tline 2 \u00e9\u8eca <&>");
    // The function and the treatment that refers to it by name are changed together, so that the
    // reference still leads to the function.
    alpha->SetName(odd);
    door->SetAbsorptionCoeff(odd);
    for (const bool xml : {false, true}) {
        CModelData back;
        QString error;
        // The label "odd" has no extension and serves both forms, so the reader has to tell them
        // apart by the content.
        ASSERT_TRUE(CModelFile::ReadBuffer(CModelFile::ToBytes(*model, QString(), xml), QStringLiteral("odd"), back, &error))
            << error.toStdString();
        EXPECT_TRUE(back.GetFunction(odd)) << (xml ? "xml" : "ntf");
        EXPECT_TRUE(back.IsEqualContent(*model));
    }
}

TEST(ModelFiles, ArchiveRoundTripKeepsEverything)
{
    auto model = Load(SamplePath("xml"));
    // A mass set by hand replaces the one computed from the cross-section, so the archive has to
    // carry it as a value of its own.
    model->GetShell(QStringLiteral("Hood"))->SetMass(7.5);
    std::unique_ptr<CObject> copy(DuplicateSerializable(*model));
    auto* back = dynamic_cast<CModelData*>(copy.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsEqualContent(*model));
    EXPECT_EQ(back->GetFileName(), model->GetFileName());
    EXPECT_TRUE(back->IsXmlModel());
    EXPECT_DOUBLE_EQ(back->GetShell(QStringLiteral("Hood"))->GetMass(), 7.5);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.bin"));
    // Success is an empty text, a failure would be the message.
    ASSERT_EQ(SaveArchiveFile(path, QStringLiteral("Test.Model"), *model), QString());
    QString error;
    std::unique_ptr<CObject> loaded(
        LoadArchiveFile(path, QStringLiteral("Test.Model"), CClassAllowList{RUNTIME_CLASS(CModelData)}, &error));
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_TRUE(static_cast<CModelData*>(loaded.get())->IsEqualContent(*model));
}

TEST(ModelFiles, DamagedArchiveFailsCleanly)
{
    auto model = Load(SamplePath("ntf"));
    QByteArray buffer;
    {
        // The inner block ends the storing archive before the buffer is read.
        CArchive ar(CArchive::store, &buffer);
        ar.WriteObject(model.get());
    }
    // Every cut fails with an archive error, never a crash or a leak.
    for (qsizetype cut = 0; cut < buffer.size(); cut += 53) {
        // Steps of 53 bytes starting at 0, so the empty buffer is among the cuts.
        QByteArray part = buffer.left(cut);
        CArchive ar(CArchive::load, &part);
        // The delete frees the object should a cut archive load after all; when ReadObject throws,
        // the delete is not reached.
        EXPECT_THROW(delete ar.ReadObject(CClassAllowList{RUNTIME_CLASS(CModelData)}), CArchiveException) << cut;
    }
}

TEST(ModelFiles, ArchiveRefusesAClassOutOfPlace)
{
    // A material standing among the subsystems is refused on reading.
    CModelData model;
    // AddChild takes the misplaced element and storing it succeeds too. The refusal has to come
    // from the reading side.
    model.GetSubsystemSet(1)->AddChild(new CModelFluid(QStringLiteral("Air")));
    QByteArray buffer;
    {
        CArchive ar(CArchive::store, &buffer);
        ar.WriteObject(&model);
    }
    CArchive ar(CArchive::load, &buffer);
    EXPECT_THROW(delete ar.ReadObject(CClassAllowList{RUNTIME_CLASS(CModelData)}), CArchiveException);
}

// A read that fails must leave the content and the file name of the earlier successful read, and
// so must a failed export.
TEST(ModelFiles, FailedReadKeepsTheModelAsItWas)
{
    auto model = Load(SamplePath("ntf"));
    CModelData before;
    // A copy taken before the failures, to compare with after them.
    before.CopyFrom(*model);
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.ntf"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first two lines are sound and the fault is on the third, so the reader is already inside
    // the file when it gives up.
    f.write("SEAMODEL format=1\r\nBANDS domain=0 first=100 last=8000\r\nSHELL \"A\" area=-1 perimeter=1\r\nEND\r\n");
    // Closing writes out the buffered bytes before the model opens the same path.
    f.close();
    EXPECT_FALSE(model->ReadModelInfo(bad));
    EXPECT_TRUE(model->GetLastError().contains(bad));
    EXPECT_TRUE(model->IsEqualContent(before));
    EXPECT_EQ(model->GetFileName(), SamplePath("ntf"));

    EXPECT_FALSE(model->ReadModelInfo(dir.filePath(QStringLiteral("missing.ntf"))));
    EXPECT_TRUE(model->GetLastError().contains(QStringLiteral("missing.ntf")));
    // The folders do not exist, so the file can't be created.
    EXPECT_FALSE(model->ExportFor206(dir.filePath(QStringLiteral("no/such/folder/x.ntf")), QString(), false));
    EXPECT_FALSE(model->GetLastError().isEmpty());
    EXPECT_TRUE(model->IsEqualContent(before));
}

TEST(ModelFiles, AByteOrderMarkAtTheStartIsNoContent)
{
    const auto sample = Load(SamplePath("ntf"));
    QTemporaryDir dir;
    for (const char* form : {"xml", "ntf"}) {
        QFile in(SamplePath(form));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QString path = dir.filePath(QStringLiteral("bom.") + QLatin1String(form));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The three bytes are the UTF-8 byte order mark, put in front of the unchanged sample.
        out.write("\xEF\xBB\xBF" + in.readAll());
        out.close();
        auto model = Load(path);
        EXPECT_TRUE(model->IsEqualContent(*sample)) << form;
        // The mark stands before the first character of the content and must not mislead the
        // choice of form.
        EXPECT_EQ(model->IsXmlModel(), QLatin1String(form) == QLatin1String("xml")) << form;
    }
}
