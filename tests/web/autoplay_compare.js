// The same bot game played by the desktop autoplay tool and by its browser build under node:
// every line of the two summaries must agree but the ones that measure this machine.
'use strict';

const childProcess = require('child_process');

// Lines that measure the machine rather than the game: the wall time, the per-frame costs
// and the resident memory of the process.
const MachineLines = [/^wall time\b/, /^update us\b/, /^draw us\b/, /^resident\b/];

function IsMachineLine(line) {
    return MachineLines.some((pattern) => pattern.test(line));
}

function Run(command, args, cwd) {
    const started = Date.now();
    const result = childProcess.spawnSync(command, args, { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
    if (result.error) throw new Error(`${command}: ${result.error.message}`);
    if (result.status !== 0) {
        throw new Error(`${command} ${args.join(' ')} exited with ${result.status}: ${(result.stderr || '').slice(-2000)}`);
    }
    return { lines: result.stdout.split('\n').filter((l) => l.length), seconds: (Date.now() - started) / 1000 };
}

// Plays the game with both builds from `root` (the folder holding Media/) and returns
// {desktop, browser, differences}: the lines compared and those that disagree.
function CompareAutoplay({ desktopTool, nodeTool, root, args }) {
    const desktop = Run(desktopTool, args, root);
    const browser = Run(process.execPath, [nodeTool, ...args], root);
    const kept = (lines) => lines.filter((l) => !IsMachineLine(l));
    const a = kept(desktop.lines);
    const b = kept(browser.lines);
    const differences = [];
    for (let i = 0; i < Math.max(a.length, b.length); i++) {
        if (a[i] !== b[i]) differences.push(`desktop: ${a[i] ?? '(nothing)'}  |  browser: ${b[i] ?? '(nothing)'}`);
    }
    return { desktop, browser, compared: a, differences };
}

module.exports = { CompareAutoplay, IsMachineLine };

if (require.main === module) {
    const [desktopTool = 'build/quorb-autoplay', nodeTool = 'build-web/quorb-autoplay.js'] = process.argv.slice(2);
    const result = CompareAutoplay({ desktopTool, nodeTool, root: process.cwd(),
                                     args: ['--seed', '1', '--frames', '3000'] });
    for (const line of result.compared) console.log(line);
    for (const line of result.differences) console.log(`DIFFERS ${line}`);
    console.log(`desktop ${result.desktop.seconds} s, browser build in node ${result.browser.seconds} s`);
    process.exit(result.differences.length ? 1 : 0);
}
