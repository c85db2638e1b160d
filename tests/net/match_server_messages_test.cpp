// What a player is told when the match server cannot bring him and the other together: real
// programs and a real server on the loopback address, each failure a clear line and exit code 4.
#include "program_output.h"
#include "two_machines.h"

namespace rvx::test {
namespace {

// Runs hosts and joiners against a match server that must turn them away, or against a port where
// nobody answers, and compares the exit code and the whole error output with what is expected. The
// fixture starts the server with limits that force a refusal, registers hosts to obtain codes, and
// launches joiners with a chosen server and environment. Tests first bring the server into the
// wanted state, with a match taken or its codes used up, and only then start the program to be
// refused. A last test needs no server: it checks the complaint when none is named, which ends
// with code 2 instead of 4.
const std::string StayInMenu = "until title\npress enter\nuntil menu\nwait 100000\n";
// The long wait keeps the script from running out, so that an early exit comes from the refusal
// and not from the script.
const std::string WaitToJoin = "until title\npress enter\nuntil netwait\nwait 100000\n";

class MatchServerMessages : public TwoMachines {
protected:
    // A server on the loopback address: its HOST:PORT.
    std::string startServer(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--bind", "127.0.0.1", "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<ChildProcess>(RVX_SERVER_PROGRAM, args, scratchDir("server"), std::vector<std::string>{});
        const std::string said = "listening on UDP ";
        // An empty address means the server did not report in time; the tests assert on it before
        // using it.
        if (!server->waitForError(said, 10)) return "";
        const std::string errors = server->errors();
        const std::size_t at = errors.find(said) + said.size();
        return errors.substr(at, errors.find_first_of(",\n", at) - at);
    }

    // A host registered through `serverAt`, staying in its menu: its code.
    std::string registerHost(Machine& machine, const std::string& serverAt) {
        writeFile(machine.dir / "script.txt", StayInMenu);
        machine.process = std::make_unique<ChildProcess>(
            std::vector<std::string>{"--headless", "--data", ".", "--host", "0", "--server", serverAt, "--script", "script.txt"},
            machine.dir);
        const std::string said = "rotorvex: match code ";
        if (!machine.process->waitForError(said, 20)) return "";
        const std::string errors = machine.process->errors();
        // Output cut short gives fewer than 9 characters and a timeout gives none, so callers
        // check the size to catch both.
        return errors.substr(errors.find(said) + said.size(), 9);
    }

    // The server arguments include the option name itself, and the environment is how a case makes
    // the joiner speak another protocol or insist on the relay.
    std::unique_ptr<ChildProcess> joinByCode(const fs::path& dir, const std::string& code, const std::vector<std::string>& serverArgs,
                                             const std::vector<std::string>& environment = {}) {
        writeFile(dir / "script.txt", WaitToJoin);
        std::vector<std::string> args = {"--headless", "--data", ".", "--join", code, "--script", "script.txt"};
        args.insert(args.end(), serverArgs.begin(), serverArgs.end());
        return std::make_unique<ChildProcess>(args, dir, environment);
    }

    std::unique_ptr<ChildProcess> server;
};

TEST_F(MatchServerMessages, AJoinerTheServerCannotIntroduceIsToldWhyAndEndsWithCode4) {
    // With no relays allowed a direct match can still be made, but a joiner that insists on
    // relaying has to be refused.
    const std::string serverAt = startServer({"--max-relays", "0"});
    ASSERT_FALSE(serverAt.empty()) << server->errors();
    const std::string code = registerHost(host, serverAt);
    ASSERT_EQ(code.size(), 9u) << host.process->errors();
    // This second host is never successfully joined, so its code stays free. The protocol and
    // relay cases need that: with the first host's code the refusal could be about the full match
    // instead.
    Machine second{scratchDir("second host"), nullptr};
    copyBundledData(second.dir);
    const std::string freeCode = registerHost(second, serverAt);
    ASSERT_EQ(freeCode.size(), 9u) << second.process->errors();
    const int silentPort = closedUdpPort();
    const std::string silent = "127.0.0.1:" + std::to_string(silentPort);

    // One joiner flies with the first host, so that the next finds the match full.
    const fs::path firstDir = scratchDir("first joiner");
    copyBundledData(firstDir);
    const auto first = joinByCode(firstDir, code, {"--server", serverAt});
    // The connection must stand before the cases run, or the one expecting a full match could find
    // the host still free.
    ASSERT_TRUE(first->waitForError("rotorvex: connected direct", 20)) << first->errors();

    // The message is the bare reason; the loop adds the program name and the code in front of it.
    struct Case {
        const char* what;
        std::string code;
        std::vector<std::string> server;
        std::vector<std::string> environment;
        std::string message;
    };
    // If the first host happened to draw K7QM-2XWP, the last letter becomes R, so this differs
    // from its code.
    const std::string unknown = code == "K7QM-2XWP" ? "K7QM-2XWR" : "K7QM-2XWP";
    const Case cases[] = {
        // Through the server the settings name.
        {"an unknown code", unknown, {"--server"}, {}, "No match has the code " + unknown + " (mistyped, or the host has gone)"},
        {"another protocol", freeCode, {"--server", serverAt}, {"RVX_TEST_NET_PROTOCOL=9"},
         "The other player's game speaks net protocol version 1, this one version 9"},
        {"a match already full", code, {"--server", serverAt}, {}, "The host already has a second player"},
        {"a server with no room to relay", freeCode, {"--server", serverAt}, {"RVX_TEST_NET_RELAY_ONLY=1"},
         "The match server is full and cannot relay the match"},
        {"a server that does not answer", code, {"--server", silent}, {}, "No answer from the match server " + silent + " within 5 s"},
    };
    // The settings stay in place for all the cases, so the silent server's case also shows that a
    // server given on the command line wins over the one in the file.
    writeFile(joiner.dir / "rvxnet.ini", "server " + serverAt + "\n");
    for (const Case& c : cases) {
        const auto one = joinByCode(joiner.dir, c.code, c.server, c.environment);
        EXPECT_EQ(one->wait(ProgramSeconds), 4) << c.what;
        // Compares the whole output, so an extra line fails too. For a full match on K7QM-2XWP it
        // must be "rotorvex: K7QM-2XWP: The host already has a second player" and a line end.
        EXPECT_EQ(one->errors(), "rotorvex: " + c.code + ": " + c.message + "\n") << c.what;
    }
    EXPECT_TRUE(first->running()) << "the first joiner's match did not outlast the others' refusals";
}

TEST_F(MatchServerMessages, AHostTheServerCannotRegisterIsToldWhyAndEndsWithCode4) {
    const std::string serverAt = startServer({"--max-codes", "1"});
    ASSERT_FALSE(serverAt.empty()) << server->errors();
    // This host takes the only code the server may give out and keeps running, which leaves the
    // next one none.
    ASSERT_EQ(registerHost(host, serverAt).size(), 9u) << host.process->errors();
    const std::string silent = "127.0.0.1:" + std::to_string(closedUdpPort());
    writeFile(joiner.dir / "script.txt", StayInMenu);
    struct Case {
        std::string server, message;
    };
    // Here the joiner's machine acts as a second host, first at the full server and then at the
    // silent port.
    for (const Case& c : {Case{serverAt, "the match server is full; try again later"}, Case{silent, "no answer within 5 s"}}) {
        const Output out = runCapturing({"--headless", "--data", ".", "--host", "0", "--server", c.server, "--script", "script.txt"}, joiner.dir);
        EXPECT_EQ(out.exitCode, 4) << c.server;
        // The line names the server where a joiner's names the code, as a host turned away has no
        // code yet.
        EXPECT_EQ(out.err, "rotorvex: match server " + c.server + ": " + c.message + "\n") << c.server;
    }
}

// No server named, and none in the settings (or one the settings cannot name): the player is
// told where to name one.
TEST_F(MatchServerMessages, JoiningByCodeWithoutAServerSaysHowToNameOne) {
    writeFile(joiner.dir / "script.txt", WaitToJoin);
    struct Case {
        std::string settings, message;
    };
    // In the second case the message quotes only the faulty line, not the "sound off" before it.
    const Case cases[] = {
        {"", "no match server is set: name one with --server HOST[:PORT], or put a line 'server HOST[:PORT]' in rvxnet.ini in the "
             "data folder"},
        {"sound off\nserver bad:0\n", "rvxnet.ini: 'server bad:0' names no server: write it as server HOST[:PORT]"},
    };
    for (const Case& c : cases) {
        writeFile(joiner.dir / "rvxnet.ini", c.settings);
        const Output out = runCapturing({"--headless", "--data", ".", "--join", "K7QM-2XWP", "--script", "script.txt"}, joiner.dir);
        // Code 2 sets a missing or unusable server name apart from the 4 of a server that refused
        // or stayed silent.
        EXPECT_EQ(out.exitCode, 2) << c.settings;
        EXPECT_EQ(out.err, "rotorvex: " + c.message + "\n") << c.settings;
    }
}

}  // namespace
}  // namespace rvx::test
