// The engine library as the managed host loads it: the callbacks registered
// first, then a few exports called the way the host's proxies call them.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

static class HostSmoke
{
    const string Engine = "pyZovista";

    delegate void ExceptionDelegate(string message);
    delegate void ArgumentDelegate(string message, string paramName);
    delegate string StringDelegate(string text);

    [DllImport(Engine)]
    static extern void SWIGRegisterExceptionCallbacks_libZovista(ExceptionDelegate application,
        ExceptionDelegate arithmetic, ExceptionDelegate divideByZero, ExceptionDelegate indexOutOfRange,
        ExceptionDelegate invalidCast, ExceptionDelegate invalidOperation, ExceptionDelegate io,
        ExceptionDelegate nullReference, ExceptionDelegate outOfMemory, ExceptionDelegate overflow,
        ExceptionDelegate system);
    [DllImport(Engine)]
    static extern void SWIGRegisterExceptionArgumentCallbacks_libZovista(ArgumentDelegate argument,
        ArgumentDelegate argumentNull, ArgumentDelegate argumentOutOfRange);
    [DllImport(Engine)]
    static extern void SWIGRegisterStringCallback_libZovista(StringDelegate callback);

    [DllImport(Engine)] static extern IntPtr CSharp_new_VolumeLibrary();
    [DllImport(Engine)] static extern void CSharp_delete_VolumeLibrary(IntPtr library);
    [DllImport(Engine)] static extern IntPtr CSharp_VolumeLibrary_GetEntry(IntPtr library, string name);
    [DllImport(Engine)] static extern IntPtr CSharp_new_CardRecord();
    [DllImport(Engine)] static extern void CSharp_delete_CardRecord(IntPtr card);
    [DllImport(Engine)] static extern void CSharp_CardRecord_m_title_set(IntPtr card, string title);
    [DllImport(Engine)] static extern string CSharp_CardRecord_m_title_get(IntPtr card);
    [DllImport(Engine)] static extern uint CSharp_CardManager_SaveCardToFile(IntPtr card, string path);
    [DllImport(Engine)] static extern IntPtr CSharp_new_ConversionDriver__SWIG_1();
    [DllImport(Engine)] static extern void CSharp_delete_ConversionDriver(IntPtr driver);
    [DllImport(Engine)] static extern void CSharp_ConversionDriver_Start(IntPtr driver);
    [DllImport(Engine)] static extern float CSharp_ConversionDriver_GetPercentage(IntPtr driver);
    [DllImport(Engine)] static extern uint CSharp_ConversionDriver_HasFailed(IntPtr driver);
    [DllImport(Engine)] static extern string CSharp_ConversionDriver_GetFailureReason(IntPtr driver);
    [DllImport(Engine)] static extern IntPtr CSharp_OpenTIFF(string path);
    [DllImport(Engine)] static extern IntPtr CSharp_OpenHDF5(string path);
    [DllImport(Engine)] static extern IntPtr CSharp_new_path__SWIG_1(string text);
    [DllImport(Engine)] static extern void CSharp_delete_path(IntPtr path);
    [DllImport(Engine)] static extern IntPtr CSharp_OpenMouselight(IntPtr jsonFile);
    [DllImport(Engine)] static extern int CSharp_Project_GetStatus(IntPtr project);
    [DllImport(Engine)] static extern void CSharp_delete_Project(IntPtr project);
    [DllImport(Engine)] static extern IntPtr CSharp_new_Core__SWIG_2(IntPtr dpi);

    // Kept alive for as long as the engine may call them.
    static readonly ExceptionDelegate s_onException = message => s_exceptions.Add(message);
    static readonly ArgumentDelegate s_onArgument = (message, paramName) => s_arguments.Add(message);
    static readonly StringDelegate s_onString = text => text;
    static readonly List<string> s_exceptions = new List<string>();
    static readonly List<string> s_arguments = new List<string>();
    static int s_failures;

    static void Expect(bool condition, string what)
    {
        if (condition)
            return;
        Console.Error.WriteLine("FAILED: " + what);
        ++s_failures;
    }

    static void ExpectOnly(List<string> seen, string message, string what)
    {
        Expect(seen.Count == 1 && seen[0] == message,
            what + ": saw [" + string.Join(", ", seen) + "], expected [" + message + "]");
        seen.Clear();
    }

    static int Main()
    {
        ExceptionDelegate e = s_onException;
        SWIGRegisterExceptionCallbacks_libZovista(e, e, e, e, e, e, e, e, e, e, e);
        SWIGRegisterExceptionArgumentCallbacks_libZovista(s_onArgument, s_onArgument, s_onArgument);
        SWIGRegisterStringCallback_libZovista(s_onString);

        IntPtr library = CSharp_new_VolumeLibrary();
        Expect(library != IntPtr.Zero, "a library is made");
        Expect(CSharp_VolumeLibrary_GetEntry(library, null) == IntPtr.Zero, "a null name gives no entry");
        ExpectOnly(s_arguments, "null string", "null entry name");
        CSharp_delete_VolumeLibrary(library);

        IntPtr card = CSharp_new_CardRecord();
        CSharp_CardRecord_m_title_set(card, "Overview \u00e9");
        Expect(CSharp_CardRecord_m_title_get(card) == "Overview \u00e9", "the title comes back as set");
        CSharp_delete_CardRecord(card);
        Expect(CSharp_CardManager_SaveCardToFile(IntPtr.Zero, "card.zvc") == 0, "a null card is not saved");
        ExpectOnly(s_arguments, "CardRecord const & is null", "null card");

        Expect(CSharp_OpenTIFF("/nonexistent/zovista/stack.tif") == IntPtr.Zero, "a missing file opens nothing");
        ExpectOnly(s_exceptions, "TIFFReader error", "missing TIFF file");
        Expect(CSharp_OpenHDF5("/nonexistent/zovista/volume.ims") == IntPtr.Zero,
            "a missing Imaris file opens nothing");
        Expect(s_exceptions.Count == 1, "a missing Imaris file is one exception");
        s_exceptions.Clear();
        IntPtr tree = CSharp_new_path__SWIG_1("/nonexistent/zovista/tree.json");
        IntPtr missing = CSharp_OpenMouselight(tree);
        Expect(missing != IntPtr.Zero && CSharp_Project_GetStatus(missing) == 0, "a missing tree opens as invalid");
        CSharp_delete_Project(missing);
        CSharp_delete_path(tree);

        IntPtr driver = CSharp_new_ConversionDriver__SWIG_1();
        Expect(driver != IntPtr.Zero, "a conversion driver is made");
        // A run without an input ends, and a host that polls sees that and why it failed.
        CSharp_ConversionDriver_Start(driver);
        Expect(CSharp_ConversionDriver_GetPercentage(driver) == 100.0f, "a refused run ends at 100");
        Expect(CSharp_ConversionDriver_HasFailed(driver) != 0, "a refused run has failed");
        Expect(CSharp_ConversionDriver_GetFailureReason(driver) == "no input is set", "the failure says why");
        CSharp_delete_ConversionDriver(driver);

        Expect(CSharp_new_Core__SWIG_2(IntPtr.Zero) == IntPtr.Zero, "no Core without a screen density");
        ExpectOnly(s_arguments, "Attempt to dereference null glm::ivec2", "null screen density");

        Expect(s_exceptions.Count == 0 && s_arguments.Count == 0, "no further errors");
        Console.WriteLine(s_failures == 0 ? "host smoke test passed" : s_failures + " failures");
        return s_failures == 0 ? 0 : 1;
    }
}
