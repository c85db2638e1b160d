// The web build's game against the native one: the headless runner built to wasm, run under node,
// plays the same game byte for byte.
import { describeSameGame } from './support/same_game.mjs';

describeSameGame('web', 'the web build');
