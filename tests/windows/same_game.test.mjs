// The Windows program against the native one: rotorvex-headless.exe under Wine plays the same
// game byte for byte, and ends a faulty run the same way.
import { describeSameGame } from '../../web/tests/support/same_game.mjs';

describeSameGame('windows', 'the Windows build');
