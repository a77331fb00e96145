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

    // A host callback object as the host's proxy makes one: the engine's object, with
    // the host's delegates connected to its five operations.
    delegate void VoidCallback();
    delegate void TextCallback(string text);
    delegate void IntCallback(int value);
    delegate void FloatCallback(float value);
    [DllImport(Engine)] static extern IntPtr CSharp_new_IHostCallback__SWIG_0();
    [DllImport(Engine)] static extern void CSharp_delete_IHostCallback(IntPtr callback);
    [DllImport(Engine)] static extern void CSharp_IHostCallback_director_connect(IntPtr callback, VoidCallback onVoid,
        TextCallback onText, IntCallback onInt, FloatCallback onFloat, VoidCallback onCancel);
    [DllImport(Engine)] static extern void CSharp_VolumeLibrary_SetRemoteProjectOpenedCallback(IntPtr library,
        IntPtr callback);
    [DllImport(Engine)] static extern void CSharp_VolumeLibrary_TriggerRemoteProjectOpenedCallback(IntPtr library,
        string name);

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
    [DllImport(Engine)] static extern IntPtr CSharp_new_DecoratorToolManager();
    [DllImport(Engine)] static extern void CSharp_delete_DecoratorToolManager(IntPtr store);
    [DllImport(Engine)] static extern void CSharp_DecoratorToolManager_InjectDB(IntPtr store, IntPtr db);
    [DllImport(Engine)] static extern void CSharp_DecoratorToolManager_PushArrow(IntPtr store, IntPtr a, IntPtr b,
        float bRadius, IntPtr color);
    [DllImport(Engine)] static extern IntPtr CSharp_DecoratorToolManager_GetArrowContainer(IntPtr store);
    [DllImport(Engine)] static extern int CSharp_ArrowList_size(IntPtr list);
    [DllImport(Engine)] static extern void CSharp_delete_ArrowList(IntPtr list);
    [DllImport(Engine)] static extern IntPtr CSharp_new_vec3__SWIG_1(float x, float y, float z);
    [DllImport(Engine)] static extern void CSharp_delete_vec3(IntPtr vector);
    [DllImport(Engine)] static extern IntPtr CSharp_new_vec4__SWIG_1(float x, float y, float z, float w);
    [DllImport(Engine)] static extern void CSharp_delete_vec4(IntPtr vector);
    [DllImport(Engine)] static extern float CSharp_vec4_x_get(IntPtr vector);
    [DllImport(Engine)] static extern float CSharp_vec4_w_get(IntPtr vector);
    [DllImport(Engine)] static extern int CSharp_ivec3_x_get(IntPtr vector);
    [DllImport(Engine)] static extern int CSharp_ivec3_y_get(IntPtr vector);
    [DllImport(Engine)] static extern int CSharp_ivec3_z_get(IntPtr vector);
    [DllImport(Engine)] static extern void CSharp_delete_ivec3(IntPtr vector);
    [DllImport(Engine)] static extern ulong CSharp_Vec4Vector_size(IntPtr list);
    [DllImport(Engine)] static extern IntPtr CSharp_Vec4Vector_getitem(IntPtr list, int index);
    [DllImport(Engine)] static extern void CSharp_delete_Vec4Vector(IntPtr list);
    [DllImport(Engine)] static extern void CSharp_delete_DataProvider(IntPtr provider);
    [DllImport(Engine)] static extern void CSharp_ConversionDriver_SetInput(IntPtr driver, IntPtr input);
    [DllImport(Engine)] static extern void CSharp_ConversionDriver_SetOutput(IntPtr driver, IntPtr project);
    [DllImport(Engine)] static extern IntPtr CSharp_CreateProject__SWIG_1(IntPtr parent, string name);
    [DllImport(Engine)] static extern IntPtr CSharp_OpenProject(IntPtr path);
    [DllImport(Engine)] static extern void CSharp_Project_Close(IntPtr project);
    [DllImport(Engine)] static extern IntPtr CSharp_Project_GetBlockSize(IntPtr project);
    [DllImport(Engine)] static extern int CSharp_Project_GetPyramidHeight(IntPtr project);
    [DllImport(Engine)] static extern int CSharp_Project_GetTreeK(IntPtr project);
    [DllImport(Engine)] static extern uint CSharp_Sign__SWIG_1(IntPtr projectPath);
    [DllImport(Engine)] static extern uint CSharp_IsProjectSigned(IntPtr projectPath);
    [DllImport(Engine)] static extern IntPtr CSharp_new_OctreeDriver();
    [DllImport(Engine)] static extern void CSharp_delete_OctreeDriver(IntPtr driver);
    [DllImport(Engine)] static extern uint CSharp_OctreeDriver_Init(IntPtr driver, IntPtr project, IntPtr placement,
        IntPtr renderSchemes, IntPtr renderer, IntPtr host, uint attached);
    [DllImport(Engine)] static extern int CSharp_OctreeDriver_GetValueAtPosition(IntPtr driver, int frame, int channel,
        IntPtr position);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_Update(IntPtr driver);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_ClearCache(IntPtr driver);
    [DllImport(Engine)] static extern int CSharp_OctreeDriver_GetCountOfMissingBlock(IntPtr driver);
    [DllImport(Engine)] static extern int CSharp_OctreeDriver_GetMaxCachedBlockCount(IntPtr driver);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_SetRoi(IntPtr driver, IntPtr min, IntPtr max);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_SetFakeHeadPosition(IntPtr driver, IntPtr position);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_UpdateMaxFixedLevelByRoi(IntPtr driver, IntPtr min,
        IntPtr max);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_ReduceCacheByIDs(IntPtr driver, IntPtr keep);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_SetCutPlaneObject__SWIG_1(IntPtr driver, IntPtr plane);
    [DllImport(Engine)] static extern int CSharp_OctreeDriver_GetCutPlaneCount(IntPtr driver);
    [DllImport(Engine)] static extern IntPtr CSharp_OctreeDriver_GetCutPlaneList(IntPtr driver);
    [DllImport(Engine)] static extern IntPtr CSharp_OctreeDriver_RenderSlice(IntPtr driver, IntPtr view,
        IntPtr projection, uint applyBrightness);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_EnableOrthogonalPatches(IntPtr driver, uint on);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_SetOrthogonalPatches(IntPtr driver, IntPtr centre,
        IntPtr rotation, float size);
    [DllImport(Engine)] static extern uint CSharp_OctreeDriver_GetIsOrthogonalPatchesEnabled(IntPtr driver);
    [DllImport(Engine)] static extern void CSharp_OctreeDriver_RenderOrthogonalPatches(IntPtr driver);
    // A record's text read back through an out string, the way the host's proxy reads it.
    [DllImport(Engine)] static extern IntPtr CSharp_new_MemoryFileAppenable();
    [DllImport(Engine)] static extern void CSharp_delete_MemoryFileAppenable(IntPtr file);
    [DllImport(Engine)] static extern IntPtr CSharp_MemoryFileAppenable_SWIGSmartPtrUpcast(IntPtr file);
    [DllImport(Engine)] static extern void CSharp_delete_MemoryFileBase(IntPtr file);
    [DllImport(Engine)] static extern IntPtr CSharp_MemoryFileBase_SWIGSmartPtrUpcast(IntPtr file);
    [DllImport(Engine)] static extern void CSharp_delete_IFile(IntPtr file);
    [DllImport(Engine)] static extern IntPtr CSharp_new_FileHandle(IntPtr file, IntPtr path);
    [DllImport(Engine)] static extern void CSharp_delete_FileHandle(IntPtr handle);
    [DllImport(Engine)] static extern uint CSharp_FileHandle_WriteInt(IntPtr handle, int value);
    [DllImport(Engine)] static extern uint CSharp_FileHandle_WriteString(IntPtr handle, string value);
    [DllImport(Engine)] static extern void CSharp_FileHandle_Seek(IntPtr handle, ulong position);
    [DllImport(Engine)] static extern uint CSharp_FileHandle_ReadString(IntPtr handle, out string value);
    [DllImport(Engine)] static extern uint CSharp_FileHandle_ReadInt(IntPtr handle, out int value);
    [DllImport(Engine)] static extern IntPtr CSharp_new_mat4();
    [DllImport(Engine)] static extern void CSharp_delete_mat4(IntPtr matrix);

    // The host's own GL context, as its window gives one to the engine.
    const string Glfw = "libglfw.so.3";
    [DllImport(Glfw)] static extern int glfwInit();
    [DllImport(Glfw)] static extern void glfwWindowHint(int hint, int value);
    [DllImport(Glfw)] static extern IntPtr glfwCreateWindow(int width, int height, string title, IntPtr monitor,
        IntPtr share);
    [DllImport(Glfw)] static extern void glfwMakeContextCurrent(IntPtr window);
    [DllImport(Glfw)] static extern void glfwDestroyWindow(IntPtr window);
    [DllImport(Glfw)] static extern void glfwTerminate();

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

    // A sample's value in the test volume: every voxel differs from its neighbours.
    static byte SampleAt(int x, int y, int z)
    {
        return (byte)((x + 3 * y + 7 * z) % 251 + 1);
    }

    // An uncompressed 8-bit TIFF of one page per z plane, as a microscope writes it.
    static void WriteTiff(string path, int width, int height, int depth)
    {
        using (var file = new System.IO.BinaryWriter(System.IO.File.Create(path)))
        {
            const uint Short = 3, Long = 4;
            file.Write((byte)'I'); file.Write((byte)'I'); file.Write((ushort)42);
            uint plane = (uint)(width * height);
            uint ifdSize = 2 + 8 * 12 + 4;
            file.Write((uint)8);
            for (int z = 0; z < depth; ++z)
            {
                uint ifd = 8 + (uint)z * (ifdSize + plane);
                uint pixels = ifd + ifdSize;
                uint next = z + 1 < depth ? pixels + plane : 0;
                // Tag, type and value of each entry, in tag order.
                uint[,] entries = {
                    { 256, Long, (uint)width }, { 257, Long, (uint)height }, { 258, Short, 8 }, { 259, Short, 1 },
                    { 262, Short, 1 }, { 273, Long, pixels }, { 278, Long, (uint)height }, { 279, Long, plane } };
                file.Write((ushort)entries.GetLength(0));
                for (int i = 0; i < entries.GetLength(0); ++i)
                {
                    file.Write((ushort)entries[i, 0]); file.Write((ushort)entries[i, 1]); file.Write((uint)1);
                    if (entries[i, 1] == Short) { file.Write((ushort)entries[i, 2]); file.Write((ushort)0); }
                    else file.Write(entries[i, 2]);
                }
                file.Write(next);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        file.Write(SampleAt(x, y, z));
            }
        }
    }

    // The typed reads of a record give their values back as out values.
    static void RecordReadsGiveTheirValuesBack()
    {
        IntPtr memory = CSharp_new_MemoryFileAppenable();
        IntPtr memoryBase = CSharp_MemoryFileAppenable_SWIGSmartPtrUpcast(memory);
        IntPtr file = CSharp_MemoryFileBase_SWIGSmartPtrUpcast(memoryBase);
        IntPtr path = CSharp_new_path__SWIG_1("");
        IntPtr record = CSharp_new_FileHandle(file, path);
        CSharp_FileHandle_WriteInt(record, -7);
        CSharp_FileHandle_WriteInt(record, 5);
        CSharp_FileHandle_WriteString(record, "seven");
        CSharp_FileHandle_Seek(record, 0);
        int number;
        string text;
        Expect(CSharp_FileHandle_ReadInt(record, out number) == 1 && number == -7, "an int reads back");
        Expect(CSharp_FileHandle_ReadString(record, out text) == 1 && text == "seven",
            "a text reads back: " + text);
        CSharp_delete_FileHandle(record);
        CSharp_delete_path(path);
        CSharp_delete_IFile(file);
        CSharp_delete_MemoryFileBase(memoryBase);
        CSharp_delete_MemoryFileAppenable(memory);
    }

    // The octree driver refuses missing arguments before it does anything.
    static void OctreeDriverRefusesMissingArguments()
    {
        IntPtr driver = CSharp_new_OctreeDriver();
        IntPtr position = CSharp_new_vec3__SWIG_1(1, 2, 3);
        Expect(CSharp_OctreeDriver_Init(driver, IntPtr.Zero, IntPtr.Zero, IntPtr.Zero, IntPtr.Zero, IntPtr.Zero, 0) == 0,
            "no driver without a project");
        ExpectOnly(s_arguments, "Attempt to dereference null ProjectIO::Project", "null project");
        Expect(CSharp_OctreeDriver_GetValueAtPosition(driver, 0, 0, IntPtr.Zero) == 0, "no value without a position");
        ExpectOnly(s_arguments, "Attempt to dereference null glm::vec3", "null position");
        CSharp_OctreeDriver_SetRoi(driver, IntPtr.Zero, position);
        ExpectOnly(s_arguments, "Attempt to dereference null glm::vec3", "null region corner");
        CSharp_OctreeDriver_SetFakeHeadPosition(driver, IntPtr.Zero);
        ExpectOnly(s_arguments, "glm::vec3 const & type is null", "null head");
        CSharp_OctreeDriver_UpdateMaxFixedLevelByRoi(driver, position, IntPtr.Zero);
        ExpectOnly(s_arguments, "glm::vec3 const & type is null", "null region for the fixed level");
        CSharp_OctreeDriver_ReduceCacheByIDs(driver, IntPtr.Zero);
        ExpectOnly(s_arguments, "std::set< uint64_t > const & type is null", "null node set");
        IntPtr matrix = CSharp_new_mat4();
        Expect(CSharp_OctreeDriver_RenderSlice(driver, IntPtr.Zero, matrix, 1) == IntPtr.Zero, "no slice without a view");
        ExpectOnly(s_arguments, "glm::mat4 const & type is null", "null view");
        Expect(CSharp_OctreeDriver_RenderSlice(driver, matrix, IntPtr.Zero, 0) == IntPtr.Zero,
            "no slice without a projection");
        ExpectOnly(s_arguments, "glm::mat4 const & type is null", "null projection");
        CSharp_OctreeDriver_EnableOrthogonalPatches(driver, 1);
        Expect(CSharp_OctreeDriver_GetIsOrthogonalPatchesEnabled(driver) != 0, "the patches switch on");
        CSharp_OctreeDriver_SetOrthogonalPatches(driver, IntPtr.Zero, matrix, 2);
        ExpectOnly(s_arguments, "glm::vec3 const & type is null", "null patch centre");
        CSharp_OctreeDriver_SetOrthogonalPatches(driver, position, IntPtr.Zero, 2);
        ExpectOnly(s_arguments, "glm::mat4 const & type is null", "null patch rotation");
        // An unbound driver has nothing to draw its patches with.
        CSharp_OctreeDriver_RenderOrthogonalPatches(driver);
        Expect(CSharp_OctreeDriver_RenderSlice(driver, matrix, matrix, 0) == IntPtr.Zero, "no slice while unbound");
        CSharp_delete_mat4(matrix);
        // Still unbound: nothing ran.
        Expect(CSharp_OctreeDriver_GetMaxCachedBlockCount(driver) == 0, "the refused driver holds no tree");
        CSharp_delete_vec3(position);
        CSharp_delete_OctreeDriver(driver);
    }

    // Converts, signs, opens and samples a project through the exports alone, and
    // drives an octree driver of the host's own on it.
    static void ConvertSignOpenAndSample()
    {
        string folder = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "zovista-host-" + Guid.NewGuid());
        System.IO.Directory.CreateDirectory(folder);
        const int width = 24, height = 20, depth = 12;
        string tiff = System.IO.Path.Combine(folder, "stack.tif");
        WriteTiff(tiff, width, height, depth);

        IntPtr parent = CSharp_new_path__SWIG_1(folder);
        IntPtr project = CSharp_CreateProject__SWIG_1(parent, "Sample");
        IntPtr reader = CSharp_OpenTIFF(tiff);
        IntPtr conversion = CSharp_new_ConversionDriver__SWIG_1();
        CSharp_ConversionDriver_SetInput(conversion, reader);
        CSharp_ConversionDriver_SetOutput(conversion, project);
        CSharp_ConversionDriver_Start(conversion);
        Expect(CSharp_ConversionDriver_HasFailed(conversion) == 0, "the sample converts");
        CSharp_delete_ConversionDriver(conversion);
        CSharp_delete_DataProvider(reader);
        CSharp_Project_Close(project);
        CSharp_delete_Project(project);

        IntPtr projectPath = CSharp_new_path__SWIG_1(System.IO.Path.Combine(folder, "Sample"));
        Expect(CSharp_IsProjectSigned(projectPath) == 0, "a new project is not signed");
        Expect(CSharp_Sign__SWIG_1(projectPath) != 0, "the project signs itself");
        Expect(CSharp_IsProjectSigned(projectPath) != 0, "the signed project says so");

        project = CSharp_OpenProject(projectPath);
        Expect(CSharp_Project_GetStatus(project) == 5, "the signed project opens"); // PS_VALID
        IntPtr blockSize = CSharp_Project_GetBlockSize(project);
        int extent = 1 << CSharp_Project_GetPyramidHeight(project);
        int[] padded = { CSharp_ivec3_x_get(blockSize) * extent, CSharp_ivec3_y_get(blockSize) * extent,
            CSharp_ivec3_z_get(blockSize) * (CSharp_Project_GetTreeK(project) == 8 ? extent : 1) };
        CSharp_delete_ivec3(blockSize);

        glfwWindowHint(0x00020004, 0); // not visible
        glfwWindowHint(0x00022002, 4); // OpenGL 4.5
        glfwWindowHint(0x00022003, 5);
        IntPtr window = glfwInit() != 0 ? glfwCreateWindow(64, 64, "host", IntPtr.Zero, IntPtr.Zero) : IntPtr.Zero;
        Expect(window != IntPtr.Zero, "the host has a GL context (run under Xvfb)");
        if (window != IntPtr.Zero)
        {
            glfwMakeContextCurrent(window);
            IntPtr driver = CSharp_new_OctreeDriver();
            Expect(CSharp_OctreeDriver_Init(driver, project, IntPtr.Zero, IntPtr.Zero, IntPtr.Zero, IntPtr.Zero, 0) != 0,
                "the driver binds to the project");
            int[,] voxels = { { 0, 0, 0 }, { 5, 7, 3 }, { width - 1, height - 1, depth - 1 }, { 13, 2, 9 } };
            for (int i = 0; i < voxels.GetLength(0); ++i)
            {
                int x = voxels[i, 0], y = voxels[i, 1], z = voxels[i, 2];
                // Positions count from the centre of the padded volume.
                IntPtr position = CSharp_new_vec3__SWIG_1(x - padded[0] / 2.0f, y - padded[1] / 2.0f, z - padded[2] / 2.0f);
                int value = CSharp_OctreeDriver_GetValueAtPosition(driver, 0, 0, position);
                Expect(value == SampleAt(x, y, z),
                    "the stored voxel at (" + x + ", " + y + ", " + z + "): " + value + ", expected " + SampleAt(x, y, z));
                CSharp_delete_vec3(position);
            }

            // Streaming settles with nothing missing; a cleared cache reads the same and
            // fills again on the next frame.
            int missing = -1;
            for (int frame = 0; frame < 2000 && missing != 0; ++frame)
            {
                CSharp_OctreeDriver_Update(driver);
                missing = CSharp_OctreeDriver_GetCountOfMissingBlock(driver);
                if (missing != 0)
                    System.Threading.Thread.Sleep(5);
            }
            Expect(missing == 0, "streaming settles, " + missing + " blocks missing");
            CSharp_OctreeDriver_ClearCache(driver);
            Expect(CSharp_OctreeDriver_GetCountOfMissingBlock(driver) == 0, "clearing the cache loses no count");
            CSharp_OctreeDriver_Update(driver);
            Expect(CSharp_OctreeDriver_GetCountOfMissingBlock(driver) == 0, "the cleared root returns in one frame");

            IntPtr plane = CSharp_new_vec4__SWIG_1(0.0f, 0.0f, 1.0f, -0.25f);
            CSharp_OctreeDriver_SetCutPlaneObject__SWIG_1(driver, plane);
            CSharp_delete_vec4(plane);
            Expect(CSharp_OctreeDriver_GetCutPlaneCount(driver) == 1, "one cut plane");
            IntPtr planes = CSharp_OctreeDriver_GetCutPlaneList(driver);
            Expect(CSharp_Vec4Vector_size(planes) == 10, "ten plane entries");
            IntPtr first = CSharp_Vec4Vector_getitem(planes, 0);
            IntPtr second = CSharp_Vec4Vector_getitem(planes, 1);
            Expect(CSharp_vec4_w_get(first) == -0.25f && CSharp_vec4_x_get(second) == 0.0f &&
                CSharp_vec4_w_get(second) == 0.0f, "the plane reads back in the first entry");
            CSharp_delete_Vec4Vector(planes);
            CSharp_delete_OctreeDriver(driver);
            glfwMakeContextCurrent(IntPtr.Zero);
            glfwDestroyWindow(window);
        }
        glfwTerminate();
        CSharp_Project_Close(project);
        CSharp_delete_Project(project);
        CSharp_delete_path(projectPath);
        CSharp_delete_path(parent);
        System.IO.Directory.Delete(folder, true);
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

        // The library tells the host's object of a project opened elsewhere, and stops
        // once the host has released the object.
        var opened = new List<string>();
        VoidCallback onVoid = () => opened.Add("void");
        TextCallback onText = text => opened.Add(text);
        IntCallback onInt = value => opened.Add(value.ToString());
        FloatCallback onFloat = value => opened.Add(value.ToString());
        IntPtr callback = CSharp_new_IHostCallback__SWIG_0();
        CSharp_IHostCallback_director_connect(callback, onVoid, onText, onInt, onFloat, onVoid);
        CSharp_VolumeLibrary_SetRemoteProjectOpenedCallback(library, callback);
        CSharp_VolumeLibrary_TriggerRemoteProjectOpenedCallback(library, "Stack");
        Expect(opened.Count == 1 && opened[0] == "Stack", "the host's object hears of the opened project");
        CSharp_delete_IHostCallback(callback);
        CSharp_VolumeLibrary_TriggerRemoteProjectOpenedCallback(library, "Again");
        Expect(opened.Count == 1, "a released object is not called again");
        GC.KeepAlive(onVoid);
        GC.KeepAlive(onText);
        GC.KeepAlive(onInt);
        GC.KeepAlive(onFloat);
        CSharp_delete_VolumeLibrary(library);

        RecordReadsGiveTheirValuesBack();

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

        IntPtr decorations = CSharp_new_DecoratorToolManager();
        CSharp_DecoratorToolManager_InjectDB(decorations, IntPtr.Zero);
        ExpectOnly(s_arguments, "Attempt to dereference null ProjectIO::DBAccessor", "null decoration database");
        IntPtr tip = CSharp_new_vec4__SWIG_1(0, 0, 0, 1);
        CSharp_DecoratorToolManager_PushArrow(decorations, tip, tip, 0.1f, IntPtr.Zero);
        ExpectOnly(s_arguments, "Attempt to dereference null glm::ivec4", "null arrow colour");
        IntPtr arrows = CSharp_DecoratorToolManager_GetArrowContainer(decorations);
        Expect(CSharp_ArrowList_size(arrows) == 0, "refused calls add no arrow");
        CSharp_delete_ArrowList(arrows);
        CSharp_delete_vec4(tip);
        CSharp_delete_DecoratorToolManager(decorations);

        OctreeDriverRefusesMissingArguments();
        ConvertSignOpenAndSample();

        Expect(s_exceptions.Count == 0 && s_arguments.Count == 0, "no further errors");
        Console.WriteLine(s_failures == 0 ? "host smoke test passed" : s_failures + " failures");
        return s_failures == 0 ? 0 : 1;
    }
}
