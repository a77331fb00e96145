// The managed host's capture receivers through the generated proxies: one that throws
// where the engine calls it is let go, and nothing of what it threw reaches the frame
// loop; a well-behaved receiver afterwards takes its photo.
using System;
using System.Collections.Generic;

static class HostReceiver
{
    // A photo receiver; `failIn` names the operation that throws.
    class Photo : CaptureReciever
    {
        public Photo(string failIn) { m_failIn = failIn; }

        public List<int> widths = new List<int>();
        bool m_done;
        readonly string m_failIn;

        void Fail(string operation)
        {
            if (operation == m_failIn)
                throw new InvalidOperationException("the host's receiver failed in " + operation);
        }

        public override void Update(float dt) { Fail("Update"); }
        public override void PushFrame(Raster frame)
        {
            Fail("PushFrame");
            widths.Add(frame.GetSize().x);
            m_done = true;
        }
        public override bool IsFrameNeeded() { Fail("IsFrameNeeded"); return true; }
        public override bool IsDone() { Fail("IsDone"); return m_done; }
        public override bool IsOffscreen() { return true; }
        public override ivec2 GetSize() { Fail("GetSize"); return new ivec2(32, 24); }
        public override bool IsAlphaNeeded() { return false; }
        public override float GetNextFrameTime() { return -1.0f; }
    }

    static int s_failures;

    static void Expect(bool condition, string what)
    {
        if (condition)
            return;
        ++s_failures;
        Console.WriteLine("FAILED: " + what);
    }

    static int Main()
    {
        var driver = new ExecutionDriver();
        Expect(driver.Initialize(false) == 0, "the engine starts");
        driver.BringForeground();
        CaptureManager capture = driver.GetApp().GetCore().GetCaptureManager();

        foreach (string operation in new[] { "IsDone", "PushFrame", "GetSize", "Update", "IsFrameNeeded" })
        {
            var failing = new Photo(operation);
            capture.SetReciever(failing);
            try
            {
                for (int frame = 0; frame < 3; ++frame)
                    driver.Update();
            }
            catch (Exception escaped)
            {
                Expect(false, operation + ": the receiver's exception reached the frame loop: " + escaped.Message);
            }
            Expect(capture.GetCaptureReceiver() == null, operation + ": the failing receiver is let go");
            GC.KeepAlive(failing);
        }

        var photo = new Photo("");
        capture.SetReciever(photo);
        for (int frame = 0; frame < 3; ++frame)
            driver.Update();
        Expect(capture.GetCaptureReceiver() == null, "the photo receiver is let go once done");
        Expect(photo.widths.Count == 1 && photo.widths[0] == 32, "the photo receiver takes one frame of 32 pixels");
        driver.Terminate();
        Console.WriteLine(s_failures == 0 ? "host receiver test passed" : s_failures + " failures");
        return s_failures == 0 ? 0 : 1;
    }
}
