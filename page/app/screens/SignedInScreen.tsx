// The signed-in screen: the router over the frame, loaded only once someone signs in.
import { BrowserRouter } from 'react-router-dom';
import { AppRoutes } from '../routes';
import { UserChannelMount } from '../mountPoints';

export default function SignedInScreen() {
  return (
    <BrowserRouter>
      <UserChannelMount />
      <AppRoutes />
    </BrowserRouter>
  );
}
